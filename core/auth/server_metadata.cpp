/*
 * Decodes RFC 8414 metadata, builds the fallback endpoints under the issuer and checks decoded
 * metadata against the configured issuer. Decoding requires issuer and the authorization and token
 * endpoints and treats the other four members as optional. fallback fills every endpoint and names
 * S256 as its only challenge method.
 */
#include "core/auth/server_metadata.h"

#include <stdexcept>

#include "core/auth/pkce.h"
#include "core/model/service_records.h"

namespace orvel {
namespace {

URL fallbackEndpoint(const std::string& base, std::string_view path) {
    if (auto url = URL::parse(base + std::string(path))) return *url;
    throw std::invalid_argument("the OAuth issuer does not form endpoint URLs");
}

std::optional<std::vector<std::string>> optionalTexts(const json::Object& object, std::string_view key) {
    auto value = object.optional(key);
    // An absent key gives none, while a present empty array gives an engaged, empty vector.
    if (!value) return std::nullopt;
    std::vector<std::string> texts;
    for (json::Value element : value->array()) texts.push_back(element.string());
    return texts;
}

std::optional<URL> optionalURL(const json::Object& object, std::string_view key) {
    if (auto value = object.optional(key)) return decodeURL(*value);
    return std::nullopt;
}

std::string_view withoutTrailingSlashes(std::string_view text) {
    while (!text.empty() && text.back() == '/') text.remove_suffix(1);
    return text;
}

}  // namespace

ServerMetadata ServerMetadata::fallback(const URL& issuer) {
    std::string_view text = withoutTrailingSlashes(issuer.text);
    while (!text.empty() && text.front() == '/') text.remove_prefix(1);
    const std::string base(text);
    return ServerMetadata{
        .issuer = base,
        .authorization_endpoint = fallbackEndpoint(base, "/oauth/authorize"),
        .token_endpoint = fallbackEndpoint(base, "/oauth/token"),
        .registration_endpoint = fallbackEndpoint(base, "/oauth/register"),
        .revocation_endpoint = fallbackEndpoint(base, "/oauth/revoke"),
        .code_challenge_methods_supported = std::vector<std::string>{std::string(PKCE::method)},
        .scopes_supported = std::nullopt,
    };
}

ServerMetadata ServerMetadata::decode(const json::Value& value) {
    json::Object object = value.object();
    return ServerMetadata{
        .issuer = object.requiredString("issuer"),
        .authorization_endpoint = decodeURL(object.required("authorization_endpoint")),
        .token_endpoint = decodeURL(object.required("token_endpoint")),
        .registration_endpoint = optionalURL(object, "registration_endpoint"),
        .revocation_endpoint = optionalURL(object, "revocation_endpoint"),
        .code_challenge_methods_supported = optionalTexts(object, "code_challenge_methods_supported"),
        .scopes_supported = optionalTexts(object, "scopes_supported"),
    };
}

bool ServerMetadata::endpointsSecureFor(const URL& issuer) const {
    // An http issuer also permits http endpoints; any scheme other than https or http fails for
    // every issuer.
    const bool httpAllowed = issuer.scheme == "http";
    auto secure = [&](const URL& url) { return url.scheme == "https" || (httpAllowed && url.scheme == "http"); };
    // An absent optional endpoint passes, and a present one is held to the same rule.
    auto secureIfPresent = [&](const std::optional<URL>& url) { return !url || secure(*url); };
    return secure(authorization_endpoint) && secure(token_endpoint) && secureIfPresent(registration_endpoint) &&
           secureIfPresent(revocation_endpoint);
}

bool ServerMetadata::isFor(const URL& issuer) const {
    return withoutTrailingSlashes(this->issuer) == withoutTrailingSlashes(issuer.text);
}

}  // namespace orvel
