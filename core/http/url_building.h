#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/http/url.h"

namespace orvel {

// "scheme://authority" + the base's path without its trailing "/"s + `path`
// (which starts with "/"), so exactly one "/" joins them. The base's query
// and fragment are not carried over.
std::string appendingPath(const URL& base, std::string_view path);

// Decodes "%XX" escapes; "+" stays a plus sign. None when an escape is
// malformed or the decoded bytes are not valid UTF-8.
std::optional<std::string> percentDecoded(std::string_view text);

// Decodes one name or value of an "application/x-www-form-urlencoded" text,
// such as the query of an OAuth redirect: "+" is a space, "%2B" a plus sign.
// None as for `percentDecoded`.
[[nodiscard]] std::optional<std::string> formDecoded(std::string_view text);

}  // namespace orvel
