#include "common/json/json_writer.h"

#include <charconv>
#include <cmath>

#include "common/text/unicode.h"

namespace orvel::json {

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
    // Texts from the service are valid already; repair is the rare path.
    if (!unicode::isValidUTF8(text)) {
        appendEscaped(unicode::toValidUTF8(text));
        return;
    }
    static constexpr char hex[] = "0123456789abcdef";
    auto needsEscape = [](unsigned char c) { return c < 0x20 || c == '"' || c == '\\' || c == '/'; };
    out_.push_back('"');
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!needsEscape(c)) continue;
        out_.append(text.substr(runStart, i - runStart));
        runStart = i + 1;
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
}

}  // namespace orvel::json
