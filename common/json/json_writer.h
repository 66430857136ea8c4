#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Tests: tests/common/json/json_test.cpp.
namespace orvel::json {

// Writes compact JSON (no spaces or line breaks) into a string. Texts are
// escaped with "/" written as "\/"; bytes that are not valid UTF-8 are
// replaced by U+FFFD so the output always parses again. Each text is checked
// for UTF-8 once, in the same pass that escapes it: a large file (the item
// index) writes millions of short texts. Callers write object keys in
// ascending order wherever the bytes matter (request bodies).
class Writer {
public:
    Writer& beginObject();
    Writer& endObject();
    Writer& beginArray();
    Writer& endArray();
    Writer& key(std::string_view name);
    Writer& string(std::string_view text);
    Writer& integer(std::int64_t value);
    // The shortest text that reads back as the same double; JSON has no
    // infinity or NaN, so those are written as null.
    Writer& number(double value);
    Writer& boolean(bool value);
    Writer& null();

    // Shorthands for one member of the current object.
    Writer& member(std::string_view name, std::string_view text) { return key(name).string(text); }
    Writer& member(std::string_view name, const char* text) { return key(name).string(text); }
    Writer& member(std::string_view name, std::int64_t value) { return key(name).integer(value); }

    void reserve(std::size_t bytes) { out_.reserve(bytes); }
    [[nodiscard]] const std::string& text() const { return out_; }
    [[nodiscard]] std::string take() { return std::move(out_); }

private:
    enum class CheckUTF8 { no, yes };

    void beforeValue();
    // The text quoted and escaped, its ill-formed UTF-8 replaced.
    void appendEscaped(std::string_view text);
    // The same for a text that is valid, or known to be (`CheckUTF8::no`);
    // false, with nothing appended, at the first ill-formed sequence.
    template <CheckUTF8 check>
    bool appendEscapedIfValid(std::string_view text);

    std::string out_;
    // One entry per open object or array: whether it already holds a value.
    std::vector<bool> hasValue_;
    bool afterKey_ = false;
};

}  // namespace orvel::json
