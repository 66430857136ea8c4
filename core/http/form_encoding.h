#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvel {

using FormPairs = std::vector<std::pair<std::string, std::string>>;

// Percent-encodes every byte outside ASCII letters, digits and `keep`
// as "%" and two upper-case hex digits.
std::string percentEncode(std::string_view text, std::string_view keep);

// An "application/x-www-form-urlencoded" body: pairs in order, spaces as %20
// (never "+"), only letters, digits, "-", ".", "_" and "~" left as they are.
std::string formEncoded(const FormPairs& pairs);

}  // namespace orvel
