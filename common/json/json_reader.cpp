/*
 * Implements the typed reader over simdjson's DOM. Document owns the parser whose memory every
 * Value, Object and Array view points into. Each accessor checks the simdjson type and throws
 * DecodeError naming the key on a mismatch. Parsing drops a byte-order mark and, when simdjson
 * refuses integers beyond 64 bits, retries once with them written as floats.
 */
#include "common/json/json_reader.h"

#include <charconv>
#include <cmath>

namespace orvel::json {

// With where_ "size" the message reads "\"size\": expected an integer".
void Value::fail(std::string_view problem) const {
    std::string text = "\"";
    text += where_;
    text += "\": ";
    text += problem;
    throw DecodeError(text);
}

std::string_view Value::stringView() const {
    std::string_view text;
    if (element_.get_string().get(text) != simdjson::SUCCESS) fail("expected a string");
    return text;
}

std::int64_t Value::int64() const {
    if (!isInt64()) fail("expected an integer");
    // value_unsafe is reached only after isInt64 has confirmed the INT64 type.
    return element_.get_int64().value_unsafe();
}

std::int64_t Value::wholeNumber() const {
    if (isInt64()) return int64();
    const double value = number();
    constexpr double limit = 9223372036854775808.0;  // 2^63
    // The negated range test also refuses NaN. -2^63 fits but 2^63 does not. 3.6e3 passes, 3.5
    // fails on trunc, and a UINT64 literal reads as a double of at least 2^63 and fails.
    if (!(value >= -limit && value < limit) || std::trunc(value) != value) fail("expected a whole number");
    return static_cast<std::int64_t>(value);
}

double Value::number() const {
    double value = 0;
    if (element_.get_double().get(value) != simdjson::SUCCESS) fail("expected a number");
    return value;
}

bool Value::boolean() const {
    bool value = false;
    if (element_.get_bool().get(value) != simdjson::SUCCESS) fail("expected a boolean");
    return value;
}

Object Value::object() const {
    simdjson::dom::object object;
    if (element_.get_object().get(object) != simdjson::SUCCESS) fail("expected an object");
    // The object keeps this value's where_, so a missing-key error inside it names the key that
    // held it.
    return Object(object, where_);
}

Array Value::array() const {
    simdjson::dom::array array;
    if (element_.get_array().get(array) != simdjson::SUCCESS) fail("expected an array");
    return Array(array, where_);
}

std::optional<Value> Object::find(std::string_view key) const {
    // Linear, like simdjson's own lookup; the last of repeated keys wins.
    std::optional<Value> found;
    for (auto field : object_) {
        // Each found value takes its own key as where_, which points into the parser's memory.
        if (field.key == key) found.emplace(field.value, field.key);
    }
    return found;
}

std::optional<Value> Object::optional(std::string_view key) const {
    auto value = find(key);
    // An explicit null counts as absent here, unlike in find and required.
    if (value && value->isNull()) return std::nullopt;
    return value;
}

Value Object::required(std::string_view key) const {
    if (auto value = find(key)) return *value;
    std::string text = "missing key \"";
    text += key;
    text += "\" in \"";
    text += where_;
    text += "\"";
    throw DecodeError(text);
}

std::optional<std::string> Object::optionalString(std::string_view key) const {
    // A present value of another type still throws: optionalInt64 on {"n":"5"} fails.
    if (auto value = optional(key)) return value->string();
    return std::nullopt;
}

std::optional<std::int64_t> Object::optionalInt64(std::string_view key) const {
    if (auto value = optional(key)) return value->int64();
    return std::nullopt;
}

std::optional<bool> Object::optionalBool(std::string_view key) const {
    if (auto value = optional(key)) return value->boolean();
    return std::nullopt;
}

namespace {

bool fitsIn64Bits(std::string_view integer) {
    // The sign picks the target type, int64 for negatives and uint64 otherwise, matching the
    // parser's two integer types. Overflow reports result_out_of_range.
    if (integer.front() == '-') {
        std::int64_t value = 0;
        auto [end, error] = std::from_chars(integer.data(), integer.data() + integer.size(), value);
        return error == std::errc() && end == integer.data() + integer.size();
    }
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(integer.data(), integer.data() + integer.size(), value);
    return error == std::errc() && end == integer.data() + integer.size();
}

// The parser refuses integer literals beyond 64 bits anywhere in a document,
// even under keys nobody reads. Other JSON readers take them as floats, so the
// text is retried with such literals written as floats. None when there are none.
std::optional<std::string> widenedBigIntegers(std::string_view text) {
    std::string widened;
    bool changed = false;
    bool inString = false;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        // A backslash copies the next byte too, so an escaped quote does not end the string.
        if (inString) {
            widened.push_back(c);
            if (c == '\\' && i + 1 < text.size()) {
                widened.push_back(text[i + 1]);
                i += 2;
                continue;
            }
            inString = c != '"';
            ++i;
            continue;
        }
        if (c != '-' && (c < '0' || c > '9')) {
            widened.push_back(c);
            inString = c == '"';
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        // 2^64 written as 18446744073709551616 is an integer. "12.5" and "1e400" are floats and
        // stay unchanged.
        const bool isInteger = end == text.size() || (text[end] != '.' && text[end] != 'e' && text[end] != 'E');
        if (!isInteger) {
            // A float, kept whole: its fraction and exponent digits are not integers of their own.
            auto partOfNumber = [](char n) {
                return (n >= '0' && n <= '9') || n == '.' || n == 'e' || n == 'E' || n == '+' || n == '-';
            };
            while (end < text.size() && partOfNumber(text[end])) ++end;
        }
        const std::string_view literal = text.substr(i, end - i);
        widened.append(literal);
        // A lone "-" has no digits and is skipped. 18446744073709551616 fails uint64 and becomes
        // 18446744073709551616.0.
        if (isInteger && literal != "-" && !fitsIn64Bits(literal)) {
            widened += ".0";
            changed = true;
        }
        i = end;
    }
    // Without a change the caller keeps the first error rather than parsing the same text again.
    if (!changed) return std::nullopt;
    return widened;
}

// `copy`: the text lacks simdjson's padding and goes to a buffer of the parser's own first.
void parseInto(simdjson::dom::parser& parser, std::string_view text, bool copy, simdjson::dom::element& root) {
    auto error = parser.parse(text.data(), text.size(), copy).get(root);
    if (error == simdjson::NUMBER_ERROR) {
        // If the retry also fails, its error is the one thrown.
        if (auto widened = widenedBigIntegers(text)) error = parser.parse(*widened).get(root);
    }
    if (error != simdjson::SUCCESS) {
        throw DecodeError(std::string("not valid JSON: ") + simdjson::error_message(error));
    }
}

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

}  // namespace

Document Document::parse(std::string_view text) {
    Document document;
    // On the heap, the parser keeps its address when the Document moves, so root_ stays valid.
    document.parser_ = std::make_unique<simdjson::dom::parser>();
    // A leading byte-order mark is not part of the JSON text.
    if (text.starts_with(byteOrderMark)) text.remove_prefix(byteOrderMark.size());
    parseInto(*document.parser_, text, true, document.root_);
    return document;
}

Document Document::parsePadded(const simdjson::padded_string& text) {
    Document document;
    document.parser_ = std::make_unique<simdjson::dom::parser>();
    // No copy is made, because padded_string already carries the padding simdjson reads past the
    // end.
    parseInto(*document.parser_, text, false, document.root_);
    return document;
}

}  // namespace orvel::json
