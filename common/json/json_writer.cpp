#include "common/json/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "common/text/unicode.h"
#include "common/text/utf8_sequence.h"

namespace orvel::json {
namespace {

// Bytes the escaping pass must look at: control characters, '"', '\\', '/'
// (escaped) and every byte of a multibyte sequence (checked).
constexpr bool needsLook(unsigned char c) { return c < 0x20 || c == '"' || c == '\\' || c == '/' || c >= 0x80; }

// Whether any of eight bytes needs a look (exact, with the usual bit tricks:
// a byte's high bit survives only where it was zero, or below 0x20).
constexpr bool anyNeedsLook(std::uint64_t word) {
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t highBits = 0x8080808080808080;
    const auto anyZero = [](std::uint64_t v) { return (v - ones) & ~v & highBits; };
    const std::uint64_t below20 = (word - ones * 0x20) & ~word & highBits;
    return ((word & highBits) | below20 | anyZero(word ^ (ones * '"')) | anyZero(word ^ (ones * '\\')) |
            anyZero(word ^ (ones * '/'))) != 0;
}

// The first byte at or after `from` that needs a look, or the text's size.
// Most texts need none: they are skipped eight bytes at a time.
std::size_t plainUntil(std::string_view text, std::size_t from) {
    std::size_t i = from;
    for (std::uint64_t word = 0; text.size() - i >= sizeof word; i += sizeof word) {
        std::memcpy(&word, text.data() + i, sizeof word);
        if (anyNeedsLook(word)) break;
    }
    while (i < text.size() && !needsLook(static_cast<unsigned char>(text[i]))) ++i;
    return i;
}

}  // namespace

void Writer::beforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!hasValue_.empty()) {
        if (hasValue_.back()) out_.push_back(',');
        hasValue_.back() = true;
    }
}

Writer& Writer::beginObject() {
    beforeValue();
    out_.push_back('{');
    hasValue_.push_back(false);
    return *this;
}

Writer& Writer::endObject() {
    out_.push_back('}');
    hasValue_.pop_back();
    return *this;
}

Writer& Writer::beginArray() {
    beforeValue();
    out_.push_back('[');
    hasValue_.push_back(false);
    return *this;
}

Writer& Writer::endArray() {
    out_.push_back(']');
    hasValue_.pop_back();
    return *this;
}

Writer& Writer::key(std::string_view name) {
    beforeValue();
    appendEscaped(name);
    out_.push_back(':');
    afterKey_ = true;
    return *this;
}

Writer& Writer::string(std::string_view text) {
    beforeValue();
    appendEscaped(text);
    return *this;
}

Writer& Writer::integer(std::int64_t value) {
    beforeValue();
    char buffer[24];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)error;
    out_.append(buffer, end);
    return *this;
}

Writer& Writer::number(double value) {
    if (!std::isfinite(value)) return null();
    beforeValue();
    char buffer[32];
    // Whole numbers beyond the 64-bit integers are written with an exponent:
    // in plain digits a JSON reader takes them for integers it cannot hold.
    constexpr double twoToThe63 = 9223372036854775808.0;
    auto [end, error] = std::fabs(value) >= twoToThe63
                            ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific)
                            : std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)error;
    out_.append(buffer, end);
    return *this;
}

Writer& Writer::boolean(bool value) {
    beforeValue();
    out_ += value ? "true" : "false";
    return *this;
}

Writer& Writer::null() {
    beforeValue();
    out_ += "null";
    return *this;
}

void Writer::appendEscaped(std::string_view text) {
    // Texts from the service are valid already; repair is the rare path, and
    // the repaired text is valid by construction.
    if (!appendEscapedIfValid<CheckUTF8::yes>(text)) appendEscapedIfValid<CheckUTF8::no>(unicode::toValidUTF8(text));
}

template <Writer::CheckUTF8 check>
bool Writer::appendEscapedIfValid(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    const std::size_t start = out_.size();
    out_.push_back('"');
    std::size_t runStart = 0;
    for (std::size_t i = plainUntil(text, 0); i < text.size(); i = plainUntil(text, i)) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            // Validity is checked here, in the pass that copies the text, not in one of its own.
            if constexpr (check == CheckUTF8::yes) {
                const utf8::Decoded sequence = utf8::decodeAt(text, i);
                if (!sequence.valid) {
                    out_.resize(start);
                    return false;
                }
                i += sequence.length;
            } else {
                ++i;
            }
            continue;
        }
        out_.append(text.substr(runStart, i - runStart));
        runStart = ++i;
        switch (c) {
            case '"': out_ += "\\\""; break;
            case '\\': out_ += "\\\\"; break;
            case '/': out_ += "\\/"; break;
            case '\b': out_ += "\\b"; break;
            case '\f': out_ += "\\f"; break;
            case '\n': out_ += "\\n"; break;
            case '\r': out_ += "\\r"; break;
            case '\t': out_ += "\\t"; break;
            default:
                out_ += "\\u00";
                out_.push_back(hex[c >> 4]);
                out_.push_back(hex[c & 0x0F]);
        }
    }
    out_.append(text.substr(runStart));
    out_.push_back('"');
    return true;
}

}  // namespace orvel::json
