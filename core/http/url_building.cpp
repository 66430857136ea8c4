/*
 * Joins a base URL with a path, and decodes percent-escaped text either strictly or with "+" as a
 * space. Both decoders share one loop that rejects malformed escapes and then checks the decoded
 * bytes as UTF-8.
 */
#include "core/http/url_building.h"

#include <simdjson.h>

namespace orvel {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> decoded(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            // In form mode a literal "+" becomes a space, while "%2B" still decodes to a plus
            // sign.
            out.push_back(plusIsSpace && text[i] == '+' ? ' ' : text[i]);
            continue;
        }
        // An escape needs two more characters: for "%4" at i = 0, 0 + 2 >= 2, so there is no
        // result.
        if (i + 2 >= text.size()) return std::nullopt;
        int high = hexValue(text[i + 1]);
        int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    // Validation runs on the decoded bytes, so "%C3%A9" passes and "%FF" fails.
    if (!simdjson::validate_utf8(out.data(), out.size())) return std::nullopt;
    return out;
}

}  // namespace

std::string appendingPath(const URL& base, std::string_view path) {
    std::string_view basePath = base.path;
    while (!basePath.empty() && basePath.back() == '/') basePath.remove_suffix(1);
    std::string text = base.origin();
    text += basePath;
    text += path;
    return text;
}

std::optional<std::string> percentDecoded(std::string_view text) {
    return decoded(text, false);
}

std::optional<std::string> formDecoded(std::string_view text) {
    return decoded(text, true);
}

}  // namespace orvel
