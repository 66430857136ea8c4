#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/http/url.h"
#include "common/json/json_reader.h"

namespace orvel {

// The authorization server's metadata (RFC 8414); members named as on the wire.
struct ServerMetadata {
    std::string issuer;
    URL authorization_endpoint;
    URL token_endpoint;
    std::optional<URL> registration_endpoint;
    std::optional<URL> revocation_endpoint;
    std::optional<std::vector<std::string>> code_challenge_methods_supported;
    std::optional<std::vector<std::string>> scopes_supported;

    // The built-in endpoints under the issuer, used when discovery gives
    // nothing usable: "<issuer without surrounding slashes>/oauth/...".
    [[nodiscard]] static ServerMetadata fallback(const URL& issuer);

    // Members not listed above are ignored; a missing required member, a
    // wrong type or a URL that does not parse is a `json::DecodeError`.
    [[nodiscard]] static ServerMetadata decode(const json::Value& value);

    // Every endpoint is https, or http when the issuer itself is http: a
    // discovery answer must not move the token exchange to a weaker channel.
    [[nodiscard]] bool endpointsSecureFor(const URL& issuer) const;

    // The metadata names `issuer` as its own: the texts are equal but for
    // trailing "/"s (a base URL is often configured with one, servers publish
    // it without). Anything else differing means another server's metadata,
    // which must not be used (the mix-up defence of RFC 8414, section 3.3).
    [[nodiscard]] bool isFor(const URL& issuer) const;

    bool operator==(const ServerMetadata&) const = default;
};

}  // namespace orvel
