/*
 * Converts bytes to and from percent escapes. Encoding escapes every byte outside ASCII letters,
 * digits and the caller's keep set. Both decoders share one pass that differs only in whether "+"
 * becomes a space.
 */
#include "common/http/percent_encoding.h"

#include "common/encoding/hex.h"
#include "common/text/ascii.h"
#include "common/text/unicode.h"

namespace orvel {
namespace {

std::optional<std::string> decoded(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(plusIsSpace && text[i] == '+' ? ' ' : text[i]);
            continue;
        }
        // An escape needs two bytes after "%", so a lone "%" or a trailing "%4" gives none.
        if (i + 2 >= text.size()) return std::nullopt;
        const std::optional<std::uint8_t> high = Hex::digitValue(text[i + 1]);
        const std::optional<std::uint8_t> low = Hex::digitValue(text[i + 2]);
        if (!high || !low) return std::nullopt;
        // The high digit is shifted over the low one: "%C3" gives byte 0xC3.
        out.push_back(static_cast<char>(*high << 4 | *low));
        i += 2;
    }
    // Validity is checked on the whole output, so escapes that split one character, as in
    // "%C3%A9", still decode.
    if (!unicode::isValidUTF8(out)) return std::nullopt;
    return out;
}

}  // namespace

std::string percentEncode(std::string_view text, std::string_view keep) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (ascii::isAlphanumeric(c) || keep.find(c) != std::string_view::npos) {
            out.push_back(c);
        } else {
            // The cast to unsigned lets bytes above 0x7F index the table by value: 0xE9 gives
            // "%E9".
            const auto byte = static_cast<unsigned char>(c);
            out.push_back('%');
            out.push_back(hex[byte >> 4]);
            out.push_back(hex[byte & 0x0F]);
        }
    }
    return out;
}

std::optional<std::string> percentDecoded(std::string_view text) { return decoded(text, false); }

std::optional<std::string> formDecoded(std::string_view text) { return decoded(text, true); }

}  // namespace orvel
