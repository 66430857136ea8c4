#include "core/auth/authorization_request.h"

#include <map>
#include <stdexcept>

#include "common/http/percent_encoding.h"
#include "common/http/query_string.h"
#include "core/auth/oauth_constants.h"

namespace orvel {
namespace {

using QueryItems = std::map<std::string, std::string, std::less<>>;

// Query items by name; the redirect's query is form-encoded, so "+" is a
// space. The first of repeated names wins. None when an item does not decode.
std::optional<QueryItems> queryItems(std::string_view query) {
    QueryItems items;
    while (true) {
        std::size_t end = query.find('&');
        std::string_view item = query.substr(0, end);
        std::size_t equals = item.find('=');
        auto name = formDecoded(item.substr(0, equals));
        auto value =
            equals == std::string_view::npos ? std::optional<std::string>("") : formDecoded(item.substr(equals + 1));
        if (!name || !value) return std::nullopt;
        items.emplace(std::move(*name), std::move(*value));
        if (end == std::string_view::npos) return items;
        query.remove_prefix(end + 1);
    }
}

}  // namespace

URL AuthorizationRequest::url(const URL& endpoint, std::string_view scope) const {
    std::string query = endpoint.query.value_or("");
    if (!query.empty()) query.push_back('&');
    query += queryString(
        {
            {"response_type", "code"},
            {"client_id", clientId},
            {"redirect_uri", redirectURI},
            {"scope", std::string(scope)},
            {"state", state},
            {"code_challenge", pkce.challenge()},
            {"code_challenge_method", std::string(PKCE::method)},
        },
        URLSeparators::kept);

    // Only the endpoint's own items can still hold a "+"; no receiver may read it as a space.
    std::string text = endpoint.origin() + endpoint.path + "?";
    for (char c : query) {
        if (c == '+') text += "%2B";
        else text.push_back(c);
    }
    if (endpoint.fragment) text += "#" + *endpoint.fragment;
    if (auto url = URL::parse(text)) return *url;
    throw std::invalid_argument("the authorization endpoint does not form a URL");
}

AuthorizationRequest::CallbackResult AuthorizationRequest::parseCallback(std::string_view target) const {
    auto url = URL::parse("http://127.0.0.1" + std::string(target));
    if (!url || url->path != OAuth::callbackPath) return NotOurs{};
    auto items = queryItems(url->query.value_or(""));
    if (!items) return NotOurs{};
    // The state comes first: an answer to another attempt is never ours, not even its error.
    auto found = items->find("state");
    if (found == items->end() || found->second != state) return NotOurs{};
    if (auto error = items->find("error"); error != items->end()) {
        auto description = items->find("error_description");
        return Denied{error->second,
                      description == items->end() ? std::nullopt : std::optional<std::string>(description->second)};
    }
    if (auto code = items->find("code"); code != items->end() && !code->second.empty()) return Code{code->second};
    return NotOurs{};
}

}  // namespace orvel
