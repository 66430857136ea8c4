/*
 * Scans colour text into a 24-bit value. It trims '#', skips leading white space and a "0x"
 * prefix, then adds hexadecimal digits until the first other character. parseHexColor splits that
 * value into red, green and blue bytes.
 */
#include "Orvel_Drive/views/components/hex_color.h"

#include <limits>
#include <optional>

#include "common/encoding/hex.h"

namespace orvel::app {
namespace {

bool isScannerWhitespace(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

std::uint32_t hexColorValue(std::string_view text) noexcept {
    while (!text.empty() && text.front() == '#') text.remove_prefix(1);
    while (!text.empty() && text.back() == '#') text.remove_suffix(1);
    while (!text.empty() && isScannerWhitespace(text.front())) text.remove_prefix(1);
    // "0x" is a prefix only when a digit follows it; otherwise the "0" alone is read.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') && Hex::digitValue(text[2])) {
        text.remove_prefix(2);
    }
    constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t value = 0;
    for (const char c : text) {
        const std::optional<std::uint8_t> digit = Hex::digitValue(c);
        if (!digit) break;
        // Once another shift would lose high bits, the value sticks at all ones, and the mask
        // below then gives 0xFFFFFF, white.
        value = value > (most >> 4) ? most : (value << 4) | *digit;
    }
    // "#2C5CFF80" scans as 0x2C5CFF80 and keeps 0x5CFF80.
    return static_cast<std::uint32_t>(value & 0xFFFFFFu);
}

QColor parseHexColor(std::string_view text) {
    const std::uint32_t value = hexColorValue(text);
    return QColor::fromRgb(static_cast<int>((value >> 16) & 0xFFu), static_cast<int>((value >> 8) & 0xFFu),
                           static_cast<int>(value & 0xFFu));
}

}  // namespace orvel::app
