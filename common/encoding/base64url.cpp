/*
 * Encodes whole three-byte groups into four characters each, then the zero-filled tail into only
 * the characters it needs, with no padding; the string_view overload reads its chars as bytes.
 */
#include "common/encoding/base64url.h"

namespace orvel::Base64URL {
namespace {

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

}  // namespace

std::string encode(std::span<const std::uint8_t> bytes) {
    std::string text;
    // ceil(4n/3): for n = 4, (16 + 2) / 3 = 6 characters, four for the full group and two for the
    // tail.
    text.reserve((bytes.size() * 4 + 2) / 3);
    std::size_t i = 0;
    // Testing i + 3 <= size avoids the unsigned underflow of size - 3 when fewer than three bytes
    // exist.
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group = std::uint32_t{bytes[i]} << 16 | std::uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
        text += alphabet[(group >> 18) & 0x3f];
        text += alphabet[(group >> 12) & 0x3f];
        text += alphabet[(group >> 6) & 0x3f];
        text += alphabet[group & 0x3f];
    }
    // One leftover byte gives two characters, two give three; no padding.
    const std::size_t leftover = bytes.size() - i;
    if (leftover > 0) {
        std::uint32_t group = std::uint32_t{bytes[i]} << 16;
        if (leftover == 2) {
            group |= std::uint32_t{bytes[i + 1]} << 8;
        }
        text += alphabet[(group >> 18) & 0x3f];
        text += alphabet[(group >> 12) & 0x3f];
        if (leftover == 2) {
            text += alphabet[(group >> 6) & 0x3f];
        }
    }
    return text;
}

std::string encode(std::string_view bytes) {
    return encode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace orvel::Base64URL
