#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <simdjson.h>

// Strict, typed reading of JSON documents. Every record decoder of the system
// is written on top of this, so the rules (absent versus null, exact number
// types, errors that name the key) live in one place.
// Tests: tests/common/json/json_test.cpp.
namespace orvel::json {

// A document, or a value inside it, does not have the expected shape. The
// text names the key (or array position) where reading failed.
class DecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Object;
class Array;

// One JSON value, with the key it was found under for error messages. Valid
// only while its `Document` lives.
class Value {
public:
    Value(simdjson::dom::element element, std::string_view where) : element_(element), where_(where) {}

    [[nodiscard]] bool isNull() const { return element_.is_null(); }
    [[nodiscard]] bool isString() const { return element_.is_string(); }
    [[nodiscard]] bool isObject() const { return element_.is_object(); }
    [[nodiscard]] bool isArray() const { return element_.is_array(); }
    [[nodiscard]] bool isBool() const { return element_.is_bool(); }
    // A JSON number written as an integer that fits a signed 64-bit value.
    [[nodiscard]] bool isInt64() const { return element_.type() == simdjson::dom::element_type::INT64; }
    // A JSON integer above the signed 64-bit range.
    [[nodiscard]] bool isUint64() const { return element_.type() == simdjson::dom::element_type::UINT64; }
    [[nodiscard]] bool isNumber() const { return element_.is_number(); }

    [[nodiscard]] std::string_view stringView() const;
    [[nodiscard]] std::string string() const { return std::string(stringView()); }
    // Only a JSON integer within range; a float or a string is an error.
    [[nodiscard]] std::int64_t int64() const;
    // A whole number, written as an integer or as a float without a fraction
    // (3600.0, 3.6e3), within the signed 64-bit range.
    [[nodiscard]] std::int64_t wholeNumber() const;
    // Any JSON number, as a double.
    [[nodiscard]] double number() const;
    [[nodiscard]] bool boolean() const;
    [[nodiscard]] Object object() const;
    [[nodiscard]] Array array() const;

    // Where this value sits, for error messages.
    [[nodiscard]] std::string_view where() const { return where_; }
    // An error that names where this value sits.
    [[noreturn]] void fail(std::string_view problem) const;

private:
    simdjson::dom::element element_;
    std::string_view where_;
};

class Object {
public:
    Object(simdjson::dom::object object, std::string_view where) : object_(object), where_(where) {}

    // The value under `key`, JSON null included; none when the key is absent.
    [[nodiscard]] std::optional<Value> find(std::string_view key) const;
    // The value under `key`; absent and null are both none.
    [[nodiscard]] std::optional<Value> optional(std::string_view key) const;
    // The value under `key`; an absent key is an error (null is returned as a value).
    [[nodiscard]] Value required(std::string_view key) const;

    [[nodiscard]] std::string requiredString(std::string_view key) const { return required(key).string(); }
    [[nodiscard]] std::optional<std::string> optionalString(std::string_view key) const;
    [[nodiscard]] std::optional<std::int64_t> optionalInt64(std::string_view key) const;
    [[nodiscard]] std::optional<bool> optionalBool(std::string_view key) const;

    [[nodiscard]] std::size_t size() const { return object_.size(); }

    class Iterator {
    public:
        Iterator(simdjson::dom::object::iterator it) : it_(it) {}
        std::pair<std::string_view, Value> operator*() const {
            auto field = *it_;
            return {field.key, Value(field.value, field.key)};
        }
        Iterator& operator++() {
            ++it_;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return it_ != other.it_; }

    private:
        simdjson::dom::object::iterator it_;
    };
    [[nodiscard]] Iterator begin() const { return Iterator(object_.begin()); }
    [[nodiscard]] Iterator end() const { return Iterator(object_.end()); }

private:
    simdjson::dom::object object_;
    std::string_view where_;
};

class Array {
public:
    Array(simdjson::dom::array array, std::string_view where) : array_(array), where_(where) {}

    [[nodiscard]] std::size_t size() const { return array_.size(); }

    class Iterator {
    public:
        Iterator(simdjson::dom::array::iterator it, std::string_view where) : it_(it), where_(where) {}
        Value operator*() const { return Value(*it_, where_); }
        Iterator& operator++() {
            ++it_;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return it_ != other.it_; }

    private:
        simdjson::dom::array::iterator it_;
        std::string_view where_;
    };
    [[nodiscard]] Iterator begin() const { return Iterator(array_.begin(), where_); }
    [[nodiscard]] Iterator end() const { return Iterator(array_.end(), where_); }

private:
    simdjson::dom::array array_;
    std::string_view where_;
};

// A parsed document; owns the memory every `Value` of it points into.
class Document {
public:
    // Parses UTF-8 JSON text; anything that is not one well-formed JSON value
    // (invalid UTF-8 included) is a `DecodeError`.
    [[nodiscard]] static Document parse(std::string_view text);
    // The same for text already in simdjson's padded buffer, which is parsed
    // where it lies instead of being copied first (large files). The document
    // does not keep the buffer.
    [[nodiscard]] static Document parsePadded(const simdjson::padded_string& text);

    [[nodiscard]] Value root() const { return Value(root_, "document"); }

private:
    Document() = default;
    std::unique_ptr<simdjson::dom::parser> parser_;
    simdjson::dom::element root_;
};

// Decodes `text` as one record with `decode(Value)`; any shape error of the
// record surfaces as `DecodeError`.
template <typename Decode>
[[nodiscard]] auto decodeDocument(std::string_view text, Decode decode) {
    Document document = Document::parse(text);
    return decode(document.root());
}

}  // namespace orvel::json
