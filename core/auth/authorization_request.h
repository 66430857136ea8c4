#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "common/http/url.h"
#include "core/auth/pkce.h"

namespace orvel {

// One sign-in attempt: the proof key, the state that ties the browser's
// redirect to this attempt, and where the code is to be delivered.
struct AuthorizationRequest {
    // The authorization code of this attempt.
    struct Code {
        std::string value;
        bool operator==(const Code&) const = default;
    };
    // The server (or the user) refused this attempt.
    struct Denied {
        std::string error;
        std::optional<std::string> description;
        bool operator==(const Denied&) const = default;
    };
    // Another path, a foreign or missing state, or nothing usable.
    struct NotOurs {
        bool operator==(const NotOurs&) const = default;
    };
    // What one request that reached the loopback listener means to this attempt.
    using CallbackResult = std::variant<Code, Denied, NotOurs>;

    PKCE pkce;
    std::string state;
    std::string clientId;
    std::string redirectURI;

    AuthorizationRequest(std::string clientId, std::string redirectURI, PKCE pkce, std::string state)
        : pkce(std::move(pkce)), state(std::move(state)), clientId(std::move(clientId)),
          redirectURI(std::move(redirectURI)) {}

    // The page to open in the browser: the endpoint's own query items first,
    // then the seven of this request; "+" is always written "%2B". Throws
    // std::invalid_argument when the result is not a URL.
    [[nodiscard]] URL url(const URL& endpoint, std::string_view scope) const;

    // Classifies the request target of one loopback request ("/callback?...").
    // Its query is form-encoded: "+" is a space, "%2B" a plus sign.
    [[nodiscard]] CallbackResult parseCallback(std::string_view target) const;
};

}  // namespace orvel
