/*
 * Turns form or query text into a name-to-value map on top of parseForm, refusing anything that
 * decodes badly or names a parameter twice.
 */
#include "tests/support/fake_service/request_params.h"

#include "tests/support/fake_service/url_text.h"

namespace orvel::fake {

std::optional<Params> uniqueParams(std::string_view formText) {
    const std::optional<FormPairs> pairs = parseForm(formText);
    if (!pairs) return std::nullopt;
    Params params;
    for (const auto& [name, value] : *pairs) {
        // emplace reports false when the name already exists. For example, "a=1&a=2" gives no
        // value at all rather than keeping either value.
        if (!params.emplace(name, value).second) return std::nullopt;
    }
    return params;
}

std::optional<Params> queryParams(const httplib::Request& request) {
    const std::string_view target = request.target;
    const std::size_t question = target.find('?');
    // A target without "?" passes empty text, which parses as an empty list, so a bare path gives
    // an empty map rather than nullopt.
    return uniqueParams(question == std::string_view::npos ? std::string_view{} : target.substr(question + 1));
}

}  // namespace orvel::fake
