#pragma once

#include "tests/support/fake_service/service_clock.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace orvel::fake {

// What a client asks for at dynamic registration (RFC 7591).
struct ClientMetadata {
    std::optional<std::string> clientName;
    std::vector<std::string> redirectURIs;
    std::optional<std::vector<std::string>> grantTypes;
    std::optional<std::vector<std::string>> responseTypes;
    std::optional<std::string> tokenEndpointAuthMethod;
    std::optional<std::string> scope;
};

struct RegisteredClient {
    std::string clientId;
    std::optional<std::string> clientName;
    std::vector<std::string> redirectURIs;
};

// One token endpoint answer, also what tests get from issueTokens().
struct IssuedTokens {
    std::string accessToken;
    std::string refreshToken;
    std::string clientId;
    std::string scope;
    std::int64_t expiresIn = 0;
};

enum class BearerVerdict { valid, missing, invalid, insufficientScope };

// The OAuth 2 authorization server of the fake service: public clients
// registered dynamically, loopback redirects on any port, S256 PKCE,
// single-use codes, rotating refresh tokens and revocation. Refusals are
// thrown as OAuthFailure. Thread-safe.
class AuthorizationServer {
public:
    static constexpr const char* defaultScope = "drive offline_access";

    explicit AuthorizationServer(const ServiceClock& clock);

    RegisteredClient registerClient(const ClientMetadata& metadata);

    // Answers the authorization request (its query parameters) with the
    // redirect location carrying a code or an error. Throws when the client
    // or redirect URI cannot be trusted: then nothing may be redirected.
    std::string authorize(const std::map<std::string, std::string>& query);

    IssuedTokens exchangeCode(const std::string& code, const std::string& verifier, const std::string& clientId,
                              const std::string& redirectURI);
    IssuedTokens refresh(const std::string& refreshToken, const std::string& clientId);
    // RFC 7009: the public client names itself; an unknown client is refused
    // (invalid_client), a token issued to another client is refused and left
    // alive (unauthorized_client), an unknown token is silently accepted.
    void revoke(const std::string& token, const std::string& clientId);

    // Checks the value of an "Authorization" header of a drive request.
    BearerVerdict checkBearer(const std::string& authorizationHeader) const;

    // For tests that skip the browser: registers a client (unless one is
    // given) and hands out tokens as the code exchange would.
    IssuedTokens issueTokens(const std::optional<std::string>& clientId = std::nullopt,
                             const std::string& scope = defaultScope);
    void setAccessTokenLifetime(std::chrono::seconds lifetime);
    // The user's answer on the authorization page: approve (default) or deny.
    void setDenyAuthorization(bool deny);

    std::optional<RegisteredClient> client(const std::string& clientId) const;
    bool isAccessTokenActive(const std::string& token) const;
    bool isRefreshTokenActive(const std::string& token) const;

private:
    // One authorization: the family of tokens descending from one code.
    struct Grant {
        std::string clientId;
        std::string scope;
        bool revoked = false;
    };
    struct AccessRecord {
        std::size_t grant = 0;
        ServiceClock::TimePoint expiresAt;
        bool revoked = false;
    };
    struct RefreshRecord {
        std::size_t grant = 0;
        bool rotated = false;
    };
    struct CodeRecord {
        std::string clientId;
        std::string redirectURI;
        std::string challenge;
        std::string scope;
        ServiceClock::TimePoint expiresAt;
        std::optional<std::size_t> grant;  // set once exchanged
    };

    IssuedTokens issueLocked(std::size_t grant);
    bool accessActiveLocked(const std::string& token) const;

    const ServiceClock& clock_;
    mutable std::mutex mutex_;
    std::map<std::string, RegisteredClient> clients_;
    std::vector<Grant> grants_;
    std::unordered_map<std::string, AccessRecord> accessTokens_;
    std::unordered_map<std::string, RefreshRecord> refreshTokens_;
    std::unordered_map<std::string, CodeRecord> codes_;
    std::chrono::seconds accessLifetime_{3600};
    bool deny_ = false;
};

}  // namespace orvel::fake
