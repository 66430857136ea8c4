#pragma once

#include <string>
#include <utility>
#include <vector>

namespace orvel {

// Name-value pairs of a URL query or of a form body, in order.
using QueryItems = std::vector<std::pair<std::string, std::string>>;

// Whether ":" and "/" are written as they are. Only a URL meant to be read
// (an authorization page carrying a redirect URI) keeps them.
enum class URLSeparators { encoded, kept };

// "name=value" pairs in order joined by "&". Names and values keep ASCII
// letters, digits and "-", ".", "_", "~" (plus ":" and "/" when kept); every
// other byte, a space included, is percent-encoded (never "+").
[[nodiscard]] std::string queryString(const QueryItems& items, URLSeparators separators = URLSeparators::encoded);

// An "application/x-www-form-urlencoded" body: the same text as a query.
[[nodiscard]] inline std::string formEncoded(const QueryItems& pairs) { return queryString(pairs); }

}  // namespace orvel
