/*
 * Writes each byte as two lower-case digits and decodes digit pairs back, with digitValue
 * accepting either case.
 */
#include "common/encoding/hex.h"

namespace orvel::Hex {

std::string encode(std::span<const std::uint8_t> bytes) {
    constexpr std::string_view digits = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

std::string encode(std::string_view bytes) {
    return encode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::optional<std::string> decode(std::string_view text) {
    // An odd length cannot spell whole bytes, so decoding returns none rather than dropping a
    // digit.
    if (text.size() % 2 != 0) return std::nullopt;
    std::string bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t at = 0; at < text.size(); at += 2) {
        const std::optional<std::uint8_t> high = digitValue(text[at]);
        const std::optional<std::uint8_t> low = digitValue(text[at + 1]);
        if (!high || !low) return std::nullopt;
        // For example, '7F' gives 7 << 4 | 15 = 127; a non-digit in either position makes the
        // whole text decode to none.
        bytes += static_cast<char>(*high << 4 | *low);
    }
    return bytes;
}

}  // namespace orvel::Hex
