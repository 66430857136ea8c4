/*
 * An in-memory OAuth authorization server for tests: it registers public loopback clients, issues
 * codes bound to an S256 PKCE challenge, exchanges them for tokens, rotates refresh tokens,
 * revokes, and checks bearer headers. Clients, codes, grants and both token maps sit behind one
 * mutex, which the public methods take before touching them; the *Locked helpers expect it held. A
 * grant is an index into grants_ shared by every token issued from one authorization, so marking
 * it revoked disables all of them at once. Expiry is measured on the injected ServiceClock.
 */
#include "tests/support/fake_service/authorization_server.h"

#include "tests/support/fake_service/ascii_case.h"
#include "tests/support/fake_service/crypto.h"
#include "tests/support/fake_service/service_failure.h"
#include "tests/support/fake_service/url_text.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace orvel::fake {

namespace {

// Compared with clock_.now() in exchangeCode; a code is refused from the moment now reaches issue
// time plus ten minutes.
constexpr std::chrono::minutes codeLifetime{10};

// "http://127.0.0.1[:port]/path" without its port; none for anything else.
// Loopback redirects may use any port (RFC 8252, section 7.3).
std::optional<std::string> loopbackWithoutPort(std::string_view uri) {
    constexpr std::string_view prefix = "http://127.0.0.1";
    if (!uri.starts_with(prefix)) return std::nullopt;
    std::string_view rest = uri.substr(prefix.size());
    if (rest.starts_with(':')) {
        std::size_t digits = 1;
        while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits]))) ++digits;
        const std::string_view port = rest.substr(1, digits - 1);
        // The length check keeps stoi within int range; a bare ":" leaves the port empty and is
        // refused.
        if (port.empty() || port.size() > 5 || std::stoi(std::string(port)) > 65535) return std::nullopt;
        rest.remove_prefix(digits);
    }
    if (!rest.starts_with('/') || rest.find_first_of("?#") != std::string_view::npos) return std::nullopt;
    return std::string(prefix) + std::string(rest);
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream stream(text);
    std::vector<std::string> out;
    for (std::string word; stream >> word;) out.push_back(word);
    return out;
}

// True only when the scope has at least one word and each word is "drive" or "offline_access";
// repeated words pass.
bool validScope(const std::string& scope) {
    const std::vector<std::string> asked = words(scope);
    return !asked.empty() && std::all_of(asked.begin(), asked.end(), [](const std::string& word) {
        return word == "drive" || word == "offline_access";
    });
}

// Matches whole words only, so "drive.readonly" does not grant "drive".
bool hasScope(const std::string& scope, const std::string& wanted) {
    const std::vector<std::string> granted = words(scope);
    return std::find(granted.begin(), granted.end(), wanted) != granted.end();
}

// RFC 7636, section 4.1: 43 to 128 unreserved characters.
bool validVerifier(const std::string& verifier) {
    return verifier.size() >= 43 && verifier.size() <= 128 &&
           std::all_of(verifier.begin(), verifier.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; });
}

// An empty list passes, since all_of over nothing is true.
bool allIn(const std::vector<std::string>& values, std::initializer_list<std::string_view> allowed) {
    return std::all_of(values.begin(), values.end(), [&](const std::string& value) {
        return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
    });
}

}  // namespace

AuthorizationServer::AuthorizationServer(const ServiceClock& clock) : clock_(clock) {}

RegisteredClient AuthorizationServer::registerClient(const ClientMetadata& metadata) {
    if (metadata.redirectURIs.empty()) throw OAuthFailure(400, "invalid_redirect_uri", "redirect_uris is required");
    for (const std::string& uri : metadata.redirectURIs) {
        if (!loopbackWithoutPort(uri)) {
            throw OAuthFailure(400, "invalid_redirect_uri", "only loopback http redirect URIs are accepted");
        }
    }
    const auto refuse = [](const std::string& why) { return OAuthFailure(400, "invalid_client_metadata", why); };
    // Fields left out pass; only values that are present are checked.
    if (metadata.tokenEndpointAuthMethod && *metadata.tokenEndpointAuthMethod != "none") {
        throw refuse("only public clients are accepted");
    }
    if (metadata.grantTypes && !allIn(*metadata.grantTypes, {"authorization_code", "refresh_token"})) {
        throw refuse("unsupported grant type");
    }
    if (metadata.responseTypes && !allIn(*metadata.responseTypes, {"code"})) throw refuse("unsupported response type");
    if (metadata.scope && !validScope(*metadata.scope)) throw refuse("unknown scope");

    RegisteredClient client{randomToken(16), metadata.clientName, metadata.redirectURIs};
    // The lock is taken only for the insert, since the checks above read nothing but the metadata.
    std::lock_guard lock(mutex_);
    clients_[client.clientId] = client;
    return client;
}

std::string AuthorizationServer::authorize(const std::map<std::string, std::string>& query) {
    const auto get = [&](const std::string& key) -> std::optional<std::string> {
        const auto found = query.find(key);
        if (found == query.end()) return std::nullopt;
        return found->second;
    };
    std::lock_guard lock(mutex_);
    const std::optional<std::string> clientId = get("client_id");
    const auto client = clientId ? clients_.find(*clientId) : clients_.end();
    // Client and redirect problems throw instead of redirecting, because the redirect target is
    // not yet known to belong to the client. A missing client_id ends up here too.
    if (client == clients_.end()) throw OAuthFailure::invalidRequest("unknown client");
    const std::optional<std::string> redirectURI = get("redirect_uri");
    const std::optional<std::string> bare = redirectURI ? loopbackWithoutPort(*redirectURI) : std::nullopt;
    const auto& registered = client->second.redirectURIs;
    if (!bare || std::none_of(registered.begin(), registered.end(),
                              [&](const std::string& uri) { return loopbackWithoutPort(uri) == bare; })) {
        throw OAuthFailure::invalidRequest("the redirect URI is not registered for this client");
    }

    const std::optional<std::string> state = get("state");
    // The redirect's query is form-encoded (RFC 6749, appendix B): spaces travel as "+".
    const auto redirectWith = [&](FormPairs pairs) {
        if (state) pairs.emplace_back("state", *state);
        return *redirectURI + "?" + formEncode(pairs);
    };
    const auto error = [&](const std::string& code, const std::string& description) {
        return redirectWith({{"error", code}, {"error_description", description}});
    };
    // An absent response_type compares unequal to "code" and gets this error.
    if (get("response_type") != "code") return error("unsupported_response_type", "only the code flow is offered");
    const std::optional<std::string> challenge = get("code_challenge");
    if (!challenge || challenge->empty() || get("code_challenge_method") != "S256") {
        return error("invalid_request", "PKCE with S256 is required");
    }
    const std::string scope = get("scope").value_or(defaultScope);
    if (!validScope(scope)) return error("invalid_scope", "unknown scope");
    // Denial is checked after every other check, so a malformed request still reports its own
    // error.
    if (deny_) return error("access_denied", "The user denied access");

    const std::string code = randomToken();
    // The code is bound to the exact redirect URI, port included; grant stays empty until the code
    // is exchanged.
    codes_[code] = {*clientId, *redirectURI, *challenge, scope, clock_.now() + codeLifetime, std::nullopt};
    return redirectWith({{"code", code}});
}

IssuedTokens AuthorizationServer::exchangeCode(const std::string& code, const std::string& verifier,
                                               const std::string& clientId, const std::string& redirectURI) {
    std::lock_guard lock(mutex_);
    // The client is checked before the code, so an unknown client never uses up a code.
    if (!clients_.contains(clientId)) throw OAuthFailure::invalidClient("unknown client");
    const auto found = codes_.find(code);
    if (found == codes_.end()) throw OAuthFailure::invalidGrant("unknown code");
    CodeRecord& record = found->second;
    if (record.grant) {
        // A code presented twice may have been stolen: what it bought is withdrawn.
        grants_[*record.grant].revoked = true;
        throw OAuthFailure::invalidGrant("the code was already used");
    }
    // Unlike authorize, the redirect URI must match exactly, port included; the verifier's form is
    // checked before it is hashed and compared.
    const bool matches = clock_.now() < record.expiresAt && record.clientId == clientId &&
                         record.redirectURI == redirectURI && validVerifier(verifier) &&
                         sameSecret(pkceChallenge(verifier), record.challenge);
    if (!matches) {
        // After one mismatch even the right verifier gets "unknown code".
        codes_.erase(found);  // one attempt per code
        throw OAuthFailure::invalidGrant("the code, client, redirect URI or verifier does not match");
    }
    // grants_ only grows, so the index stored in the code and in its tokens stays valid.
    grants_.push_back({clientId, record.scope});
    record.grant = grants_.size() - 1;
    return issueLocked(*record.grant);
}

IssuedTokens AuthorizationServer::refresh(const std::string& refreshToken, const std::string& clientId) {
    std::lock_guard lock(mutex_);
    if (!clients_.contains(clientId)) throw OAuthFailure::invalidClient("unknown client");
    const auto found = refreshTokens_.find(refreshToken);
    if (found == refreshTokens_.end()) throw OAuthFailure::invalidGrant("unknown refresh token");
    RefreshRecord& record = found->second;
    Grant& grant = grants_[record.grant];
    // A revoked grant is reported before rotation is checked, so reusing a token from a revoked
    // family does nothing further.
    if (grant.revoked) throw OAuthFailure::invalidGrant("the refresh token was revoked");
    if (record.rotated) {
        // Reuse of a rotated refresh token means two holders: end the whole family.
        grant.revoked = true;
        throw OAuthFailure::invalidGrant("the refresh token was already used");
    }
    // The client check comes after the reuse check, so a rotated token replayed by any registered
    // client still revokes the grant.
    if (grant.clientId != clientId) throw OAuthFailure::invalidGrant("the refresh token belongs to another client");
    // The old token is marked used, and issueLocked creates a fresh pair on the same grant.
    record.rotated = true;
    return issueLocked(record.grant);
}

void AuthorizationServer::revoke(const std::string& token, const std::string& clientId) {
    std::lock_guard lock(mutex_);
    if (!clients_.contains(clientId)) throw OAuthFailure::invalidClient("unknown client");
    const auto access = accessTokens_.find(token);
    const auto refresh = refreshTokens_.find(token);
    const std::optional<std::size_t> grant = access != accessTokens_.end()     ? access->second.grant
                                             : refresh != refreshTokens_.end() ? refresh->second.grant
                                                                               : std::optional<std::size_t>();
    // A token found in neither map is ignored without an error.
    if (!grant) return;
    // Only the client a token was issued to may end it (RFC 7009, section 2.1).
    if (grants_[*grant].clientId != clientId) {
        throw OAuthFailure(400, "unauthorized_client", "the token was issued to another client");
    }
    // An access token ends alone; its refresh token and siblings are untouched.
    if (access != accessTokens_.end()) access->second.revoked = true;
    // Revoking a refresh token ends the authorization it belongs to.
    if (refresh != refreshTokens_.end()) grants_[*grant].revoked = true;
}

BearerVerdict AuthorizationServer::checkBearer(const std::string& header) const {
    constexpr std::string_view scheme = "bearer ";
    // A header that is just "Bearer " counts as missing. The token is everything after the single
    // space, so extra spaces become part of it and fail lookup.
    if (header.size() <= scheme.size()) return BearerVerdict::missing;
    if (!equalIgnoringASCIICase(std::string_view(header).substr(0, scheme.size()), scheme)) {
        return BearerVerdict::missing;
    }
    const std::string token = header.substr(scheme.size());
    std::lock_guard lock(mutex_);
    if (!accessActiveLocked(token)) return BearerVerdict::invalid;
    // at() finds the token because accessActiveLocked has just found it.
    const Grant& grant = grants_[accessTokens_.at(token).grant];
    return hasScope(grant.scope, "drive") ? BearerVerdict::valid : BearerVerdict::insufficientScope;
}

// A shortcut past authorize and exchangeCode: an unknown or absent client id is registered with a
// default loopback client, and an existing client is left as it is.
IssuedTokens AuthorizationServer::issueTokens(const std::optional<std::string>& clientId, const std::string& scope) {
    std::lock_guard lock(mutex_);
    const std::string id = clientId.value_or(randomToken(16));
    if (!clients_.contains(id)) clients_[id] = {id, "Test client", {"http://127.0.0.1/callback"}};
    grants_.push_back({id, scope});
    return issueLocked(grants_.size() - 1);
}

void AuthorizationServer::setAccessTokenLifetime(std::chrono::seconds lifetime) {
    std::lock_guard lock(mutex_);
    // Only tokens issued afterwards use the new lifetime; existing ones keep their expiry.
    accessLifetime_ = lifetime;
}

void AuthorizationServer::setDenyAuthorization(bool deny) {
    std::lock_guard lock(mutex_);
    deny_ = deny;
}

std::optional<RegisteredClient> AuthorizationServer::client(const std::string& clientId) const {
    std::lock_guard lock(mutex_);
    const auto found = clients_.find(clientId);
    if (found == clients_.end()) return std::nullopt;
    return found->second;
}

bool AuthorizationServer::isAccessTokenActive(const std::string& token) const {
    std::lock_guard lock(mutex_);
    return accessActiveLocked(token);
}

bool AuthorizationServer::isRefreshTokenActive(const std::string& token) const {
    std::lock_guard lock(mutex_);
    const auto found = refreshTokens_.find(token);
    // Refresh tokens have no expiry; they end only by rotation or a revoked grant.
    return found != refreshTokens_.end() && !found->second.rotated && !grants_[found->second.grant].revoked;
}

// Caller holds mutex_. Both new tokens share the grant, and the reported lifetime is the current
// access lifetime in seconds.
IssuedTokens AuthorizationServer::issueLocked(std::size_t grant) {
    IssuedTokens tokens{randomToken(), randomToken(), grants_[grant].clientId, grants_[grant].scope,
                        accessLifetime_.count()};
    accessTokens_[tokens.accessToken] = {grant, clock_.now() + accessLifetime_, false};
    refreshTokens_[tokens.refreshToken] = {grant, false};
    return tokens;
}

bool AuthorizationServer::accessActiveLocked(const std::string& token) const {
    const auto found = accessTokens_.find(token);
    return found != accessTokens_.end() && !found->second.revoked && !grants_[found->second.grant].revoked &&
           clock_.now() < found->second.expiresAt;
}

}  // namespace orvel::fake
