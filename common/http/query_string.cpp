/*
 * Builds query and form text by percent-encoding each name and value and joining the pairs with
 * "=" and "&". An empty item list gives an empty string.
 */
#include "common/http/query_string.h"

#include <string_view>

#include "common/http/percent_encoding.h"

namespace orvel {

std::string queryString(const QueryItems& items, URLSeparators separators) {
    const std::string_view kept = separators == URLSeparators::kept ? "-._~:/" : "-._~";
    std::string text;
    for (const auto& [name, value] : items) {
        if (!text.empty()) text.push_back('&');
        text += percentEncode(name, kept);
        text.push_back('=');
        text += percentEncode(value, kept);
    }
    return text;
}

}  // namespace orvel
