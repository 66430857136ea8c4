/*
 * Carries out the client's exchanges with the authorization server: discovery, registration, code
 * exchange, refresh and revocation. Both token calls go through requestTokens as form POSTs and
 * differ only in the form and in whether earlier tokens are handed to Tokens::from. A bad
 * discovery answer falls back to built-in endpoints instead of failing. Registration accepts any
 * 2xx status, the token calls only 200, and revocation swallows every failure.
 */
#include "core/auth/oauth_client.h"

#include "common/json/json_writer.h"
#include "core/auth/oauth_constants.h"

namespace orvel {
namespace {

constexpr std::string_view jsonType = "application/json";
constexpr std::string_view formType = "application/x-www-form-urlencoded";

// Accept asks for JSON because requestTokens decodes every token answer with
// TokenResponse::decode.
HTTPRequest formRequest(const URL& endpoint, const QueryItems& form) {
    return HTTPRequest{"POST",
                       endpoint.text,
                       {{"Content-Type", std::string(formType)}, {"Accept", std::string(jsonType)}},
                       formEncoded(form)};
}

// Registers a public client (token_endpoint_auth_method "none") for both grant types, giving the
// portless loopback redirect OAuth::registeredRedirect as its only redirect URI.
std::string registrationBody(std::string_view clientName) {
    json::Writer writer;
    writer.beginObject().member("client_name", clientName);
    writer.key("grant_types").beginArray().string("authorization_code").string("refresh_token").endArray();
    writer.key("redirect_uris").beginArray().string(OAuth::registeredRedirect).endArray();
    writer.key("response_types").beginArray().string("code").endArray();
    writer.member("scope", OAuth::scope).member("token_endpoint_auth_method", "none").endObject();
    return writer.take();
}

}  // namespace

OAuthClient::OAuthClient(std::shared_ptr<HTTPTransport> transport, URL issuer, Clock clock)
    : transport_(std::move(transport)), issuer_(std::move(issuer)), clock_(std::move(clock)) {}

ServerMetadata OAuthClient::discover() const {
    HTTPRequest request{"GET",
                        appendingPath(issuer_, "/.well-known/oauth-authorization-server"),
                        {{"Accept", std::string(jsonType)}},
                        std::nullopt};
    HTTPResponse response = transport_->send(request);
    // A JSON decode error is treated like a non-200 status. Both end at the fallback, as does
    // metadata for another issuer or with weaker endpoint schemes.
    if (response.status == 200) {
        try {
            auto meta = json::decodeDocument(response.body, ServerMetadata::decode);
            if (meta.isFor(issuer_) && meta.endpointsSecureFor(issuer_)) return meta;
        } catch (const json::DecodeError&) {
        }
    }
    return ServerMetadata::fallback(issuer_);
}

ClientRegistration OAuthClient::registerClient(const ServerMetadata& meta, std::string_view clientName) const {
    // Discovered metadata may lack a registration endpoint. fallback always sets one or throws, so
    // the dereference holds.
    const URL endpoint = meta.registration_endpoint ? *meta.registration_endpoint
                                                    : *ServerMetadata::fallback(issuer_).registration_endpoint;
    HTTPRequest request{"POST",
                        endpoint.text,
                        {{"Content-Type", std::string(jsonType)}, {"Accept", std::string(jsonType)}},
                        registrationBody(clientName)};
    HTTPResponse response = transport_->send(request);
    // Example: 201 is accepted here, while a 400 goes through OAuthError::from, which turns an
    // invalid_grant body into invalidGrant.
    if (response.status < 200 || response.status > 299) throw OAuthError::from(response.status, response.body);
    return json::decodeDocument(response.body, ClientRegistration::decode);
}

Tokens OAuthClient::exchange(std::string_view code, const AuthorizationRequest& request,
                             const ServerMetadata& meta) const {
    // The verifier must be the one whose challenge went into the authorization URL, and
    // redirect_uri must match the one sent there, so both come from the same AuthorizationRequest.
    const QueryItems form{
        {"grant_type", "authorization_code"},       {"code", std::string(code)},
        {"code_verifier", request.pkce.verifier()}, {"client_id", request.clientId},
        {"redirect_uri", request.redirectURI},
    };
    return requestTokens(meta.token_endpoint, form, request.clientId, std::nullopt);
}

Tokens OAuthClient::refresh(const Tokens& current, const ServerMetadata& meta) const {
    // Thrown before anything is sent, so a missing refresh token costs no request.
    if (!current.refreshToken) throw OAuthError::invalidGrant();
    const QueryItems form{
        {"grant_type", "refresh_token"},
        {"refresh_token", *current.refreshToken},
        {"client_id", current.clientId},
    };
    // current is passed as previous so Tokens::from can fall back on it; exchange passes none.
    return requestTokens(meta.token_endpoint, form, current.clientId, current);
}

Tokens OAuthClient::requestTokens(const URL& endpoint, const QueryItems& form, std::string clientId,
                                  const std::optional<Tokens>& previous) const {
    HTTPResponse response = transport_->send(formRequest(endpoint, form));
    if (response.status != 200) throw OAuthError::from(response.status, response.body);
    auto answer = json::decodeDocument(response.body, TokenResponse::decode);
    // The clock is read only after the answer has arrived, so the expiry is dated from its
    // receipt.
    return Tokens::from(answer, std::move(clientId), previous, clock_());
}

void OAuthClient::revoke(std::string_view token, std::string_view clientId, const ServerMetadata& meta) const noexcept {
    if (!meta.revocation_endpoint) return;
    try {
        // The request is built inside the try, so a failure while encoding it is swallowed too.
        HTTPRequest request{"POST",
                            meta.revocation_endpoint->text,
                            {{"Content-Type", std::string(formType)}},
                            formEncoded({{"token", std::string(token)}, {"client_id", std::string(clientId)}})};
        transport_->send(request);
    } catch (...) {
        // Revocation is best effort: the local sign-out has already happened.
    }
}

}  // namespace orvel
