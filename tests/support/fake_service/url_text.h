#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvel::fake {

// Percent-decodes text; with `plusIsSpace` a "+" stands for a space as in
// form bodies. A malformed escape gives no value.
std::optional<std::string> percentDecode(std::string_view text, bool plusIsSpace = false);

// Percent-encodes everything outside ASCII letters, digits and "-._~".
std::string percentEncode(std::string_view text);

// The path of a request target as it came over the wire: everything before "?".
std::string_view rawPath(std::string_view target);

// The decoded segments of a raw path, so "/items/a%2Fb/url" gives
// {"items", "a/b", "url"}: an encoded "/" stays inside its segment.
// A malformed escape gives no value.
std::optional<std::vector<std::string>> pathSegments(std::string_view rawPath);

using FormPairs = std::vector<std::pair<std::string, std::string>>;

// Parses an "application/x-www-form-urlencoded" body or query text in order.
// A malformed escape gives no value.
std::optional<FormPairs> parseForm(std::string_view text);

// Builds a form-encoded body or query text from pairs as a browser's form
// does: a space becomes "+", anything else outside ASCII letters, digits and
// "-._~" is percent-encoded.
std::string formEncode(const FormPairs& pairs);

}  // namespace orvel::fake
