#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "common/http/http_types.h"
#include "common/http/query_string.h"
#include "common/http/url.h"
#include "common/time/clock.h"
#include "core/auth/authorization_request.h"
#include "core/auth/client_registration.h"
#include "core/auth/oauth_error.h"
#include "core/auth/server_metadata.h"
#include "core/auth/tokens.h"

namespace orvel {

// The OAuth 2 client of both programs: a public client that registers itself,
// proves possession with PKCE and receives its code on a loopback redirect.
// Immutable; whatever the transport throws passes through unchanged (except
// from `revoke`). Refused answers are `OAuthError`s; an undecodable success
// answer is a `json::DecodeError`.
class OAuthClient {
public:
    // `clock` dates the expiry of newly granted tokens.
    OAuthClient(std::shared_ptr<HTTPTransport> transport, URL issuer, Clock clock = systemNow);

    [[nodiscard]] const URL& issuer() const noexcept { return issuer_; }

    // The server's metadata, or the built-in fallback when the answer is not
    // 200, does not decode, names another issuer or names an endpoint over a
    // weaker scheme than the issuer.
    [[nodiscard]] ServerMetadata discover() const;

    // Registers this client ("register" is a C++ keyword); any 2xx answer is
    // accepted. Without a registration endpoint in `meta`, the fallback one is used.
    [[nodiscard]] ClientRegistration registerClient(const ServerMetadata& meta, std::string_view clientName) const;

    // Trades the authorization code for tokens.
    Tokens exchange(std::string_view code, const AuthorizationRequest& request, const ServerMetadata& meta) const;

    // New tokens for `current`; a refresh token or scope missing from the
    // answer is kept. Without a refresh token: `OAuthError::invalidGrant()`,
    // and nothing is sent.
    [[nodiscard]] Tokens refresh(const Tokens& current, const ServerMetadata& meta) const;

    // Asks the server to revoke `token`, naming this public client by
    // `clientId`: a server refuses revocation from a client that does not say
    // who it is. Never fails: without a revocation endpoint nothing is sent,
    // and the answer or any failure is ignored.
    void revoke(std::string_view token, std::string_view clientId, const ServerMetadata& meta) const noexcept;

private:
    Tokens requestTokens(const URL& endpoint, const QueryItems& form, std::string clientId,
                         const std::optional<Tokens>& previous) const;

    std::shared_ptr<HTTPTransport> transport_;
    URL issuer_;
    Clock clock_;
};

}  // namespace orvel
