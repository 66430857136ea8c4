#pragma once

#include <optional>
#include <string>
#include <string_view>

// The account avatar: two letters and a colour derived from a text (usually
// the account e-mail).
namespace orvel::Initials {

// The first letters of the first two words of the e-mail's local part (words
// split at ".", "-", "_" and "+"), or its first two characters, upper-cased
// with full case mapping; "?" when there is nothing to take them from.
[[nodiscard]] std::string of(const std::optional<std::string>& text);

// One of eight palette colours, fixed for a given text.
[[nodiscard]] std::string_view colorHex(const std::optional<std::string>& text);

}  // namespace orvel::Initials
