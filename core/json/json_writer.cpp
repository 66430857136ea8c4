/*
 * Builds JSON text in one string through chained calls and inserts the commas itself. A stack
 * holds, for each open object or array, whether it has a value yet. beforeValue consults it before
 * every key or value, and a flag set by key lets the value after it follow the colon without a
 * comma. Begin and end calls must pair up, since each end call pops the entry its begin pushed.
 * Strings are escaped, and invalid UTF-8 is replaced byte by byte.
 */
#include "core/json/json_writer.h"

#include <charconv>
#include <cmath>

#include <simdjson.h>

namespace orvel::json {

void Writer::beforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    // At top level there is no stack entry, so no comma is written.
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
    // 24 bytes hold the longest 64-bit integer: the minimum with its sign is 20 characters.
    char buffer[24];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)error;
    out_.append(buffer, end);
    return *this;
}

Writer& Writer::number(double value) {
    // NaN and infinities have no JSON form and become null.
    if (!std::isfinite(value)) return null();
    beforeValue();
    char buffer[32];
    // Whole numbers beyond the 64-bit integers are written with an exponent:
    // in plain digits a JSON reader takes them for integers it cannot hold.
    constexpr double twoToThe63 = 9223372036854775808.0;
    // For example, 1e19 is written as 1e+19 rather than as twenty digits.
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

namespace {

// Length of the valid UTF-8 sequence starting at `text[i]`, or 0 when invalid.
std::size_t validSequenceLength(std::string_view text, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    // Leads below 0xC2 are continuation bytes or overlong two-byte starts, and 0xF5 and above
    // would exceed the Unicode range; so 0xC3 gives 2, 0xE2 gives 3 and 0x80 gives 0.
    std::size_t length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    }
    unsigned char second = byte(i + 1);
    if (lead == 0xE0 && second < 0xA0) return 0;  // overlong
    if (lead == 0xED && second > 0x9F) return 0;  // surrogate
    if (lead == 0xF0 && second < 0x90) return 0;  // overlong
    if (lead == 0xF4 && second > 0x8F) return 0;  // above U+10FFFF
    return length;
}

}  // namespace

void Writer::appendEscaped(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    // Validating the whole text once lets valid text copy its bytes straight through; only invalid
    // text is checked sequence by sequence.
    const bool valid = simdjson::validate_utf8(text.data(), text.size());
    out_.push_back('"');
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '"': out_ += "\\\""; continue;
            case '\\': out_ += "\\\\"; continue;
            case '/': out_ += "\\/"; continue;
            case '\b': out_ += "\\b"; continue;
            case '\f': out_ += "\\f"; continue;
            case '\n': out_ += "\\n"; continue;
            case '\r': out_ += "\\r"; continue;
            case '\t': out_ += "\\t"; continue;
            default: break;
        }
        if (c < 0x20) {
            out_ += "\\u00";
            out_.push_back(hex[c >> 4]);
            out_.push_back(hex[c & 0x0F]);
        } else if (c < 0x80 || valid) {
            out_.push_back(static_cast<char>(c));
        } else if (std::size_t length = validSequenceLength(text, i)) {
            out_.append(text.substr(i, length));
            // Skips the continuation bytes just copied; the loop's own increment moves past the
            // last one.
            i += length - 1;
        } else {
            // Each byte that starts no valid sequence is replaced by one fixed three-byte
            // sequence, and the scan resumes at the next byte.
            out_ += "\xEF\xBF\xBD";
        }
    }
    out_.push_back('"');
}

}  // namespace orvel::json
