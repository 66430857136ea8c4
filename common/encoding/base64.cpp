/*
 * Encodes three bytes at a time into four characters, padding a short last group with '='.
 */
#include "common/encoding/base64.h"

#include <algorithm>
#include <cstdint>

namespace orvel::Base64 {
namespace {

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

std::string encode(std::string_view bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            group <<= 8;
            // Missing bytes are shifted in as zeros, so the group always holds 24 bits.
            if (k < count) group |= static_cast<std::uint8_t>(bytes[i + k]);
        }
        for (std::size_t k = 0; k < 4; ++k) {
            // With k <= count, one real byte fills two characters and two fill three; for example,
            // a single byte gives 'xx=='.
            text += k <= count ? alphabet[(group >> (18 - 6 * k)) & 0x3f] : '=';
        }
    }
    return text;
}

}  // namespace orvel::Base64
