/*
 * Builds a version 4 UUID from 16 secure random bytes, sets the version and variant bits, and
 * writes each byte as two upper-case hex digits.
 */
#include "common/crypto/random_uuid.h"

#include <array>
#include <cstdint>

#include "common/crypto/secure_random.h"

namespace orvel {

std::string randomUUID() {
    std::array<std::uint8_t, 16> bytes{};
    fillSecureRandom(bytes);
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);  // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 grouping of 36 characters.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0f];
    }
    return text;
}

}  // namespace orvel
