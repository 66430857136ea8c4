#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvel {

// Percent-encodes every byte outside ASCII letters, digits and `keep`
// as "%" and two upper-case hex digits.
[[nodiscard]] std::string percentEncode(std::string_view text, std::string_view keep);

// Decodes "%XX" escapes; "+" stays a plus sign. None when an escape is
// malformed or the decoded bytes are not valid UTF-8.
[[nodiscard]] std::optional<std::string> percentDecoded(std::string_view text);

// Decodes one name or value of an "application/x-www-form-urlencoded" text,
// such as the query of an OAuth redirect: "+" is a space, "%2B" a plus sign.
// None as for `percentDecoded`.
[[nodiscard]] std::optional<std::string> formDecoded(std::string_view text);

}  // namespace orvel
