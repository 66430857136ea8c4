/*
 * Percent-decoding and percent-encoding for paths and form text. pathSegments and parseForm split
 * the text with splitOn and decode each piece with percentDecode, so a decoded separator never
 * splits a segment or a pair. formEncode is the inverse of parseForm for the encoding it chooses.
 */
#include "tests/support/fake_service/url_text.h"

namespace orvel::fake {

namespace {

// Returns -1 for anything that is not a hex digit; both letter cases are accepted.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The RFC 3986 unreserved set, the only bytes percentEncode leaves as they are.
bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// Visits every piece, empty ones included. For example, "a//b" visits "a", "" and "b"; "" visits
// one empty piece; and a trailing separator adds a final empty piece.
template <typename Visit>
void splitOn(std::string_view text, char separator, Visit visit) {
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        visit(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return;
        start = end + 1;
    }
}

}  // namespace

std::optional<std::string> percentDecode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            // An escape needs two more characters: "%4" has size 2 and i+2 is 2, so it is refused.
            if (i + 2 >= text.size()) return std::nullopt;
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            // Decoded bytes are not checked for UTF-8 validity, and "%00" yields a NUL byte.
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

std::string percentEncode(std::string_view text) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (isUnreserved(byte)) {
            out += c;
        } else {
            out += '%';
            // The high nibble, then the low one, in upper-case hex. For example, a space (0x20)
            // becomes "%20" and "/" becomes "%2F".
            out += digits[byte >> 4];
            out += digits[byte & 15];
        }
    }
    return out;
}

// Without a "?", find gives npos and the whole target is the path.
std::string_view rawPath(std::string_view target) { return target.substr(0, target.find('?')); }

std::optional<std::vector<std::string>> pathSegments(std::string_view path) {
    std::vector<std::string> segments;
    bool malformed = false;
    // Only one leading slash is dropped, so "/" gives the single segment "" and "/a/" gives "a"
    // and "".
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    // Scanning continues past a bad segment, but the flag discards the whole result.
    splitOn(path, '/', [&](std::string_view raw) {
        auto decoded = percentDecode(raw);
        if (!decoded) malformed = true;
        else segments.push_back(std::move(*decoded));
    });
    if (malformed) return std::nullopt;
    return segments;
}

std::optional<FormPairs> parseForm(std::string_view text) {
    FormPairs pairs;
    bool malformed = false;
    if (text.empty()) return pairs;
    splitOn(text, '&', [&](std::string_view pair) {
        // Skips empty pieces, as in "a=1&&b=2" or a trailing "&".
        if (pair.empty()) return;
        const std::size_t equals = pair.find('=');
        auto name = percentDecode(pair.substr(0, equals), true);
        // Only the first "=" splits the pair, so "a=b=c" gives ("a", "b=c"). A piece without "=",
        // such as "flag", gets an empty value.
        auto value = equals == std::string_view::npos ? std::optional<std::string>("")
                                                      : percentDecode(pair.substr(equals + 1), true);
        if (!name || !value) malformed = true;
        else pairs.emplace_back(std::move(*name), std::move(*value));
    });
    if (malformed) return std::nullopt;
    return pairs;
}

std::string formEncode(const FormPairs& pairs) {
    const auto encode = [](std::string_view text) {
        std::string out;
        // Encodes one byte at a time so a space becomes "+" instead of "%20". A literal "+"
        // becomes "%2B", so parseForm reads it back unchanged.
        for (const char c : text) out += c == ' ' ? std::string("+") : percentEncode(std::string_view(&c, 1));
        return out;
    };
    std::string out;
    for (const auto& [name, value] : pairs) {
        // Puts a separator before every pair but the first, so an empty list gives "".
        if (!out.empty()) out += '&';
        out += encode(name);
        out += '=';
        out += encode(value);
    }
    return out;
}

}  // namespace orvel::fake
