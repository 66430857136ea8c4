/*
 * Converts the token endpoint's JSON answer into the persisted credential, writes and reads that
 * credential's stored JSON form, and judges whether its access token may still be used. `from`
 * fills in what a refresh answer leaves out from the previous credential, and `encoded` and
 * `decode` round-trip the same five members.
 */
#include "core/auth/tokens.h"

#include <cmath>

#include "common/json/json_writer.h"
#include "core/auth/oauth_constants.h"

namespace orvel {

TokenResponse TokenResponse::decode(const json::Value& value) {
    json::Object object = value.object();
    TokenResponse response;
    response.access_token = object.requiredString("access_token");
    response.token_type = object.optionalString("token_type");
    // Whole seconds, however the server writes the number.
    if (auto expiresIn = object.optional("expires_in")) response.expires_in = expiresIn->wholeNumber();
    response.refresh_token = object.optionalString("refresh_token");
    response.scope = object.optionalString("scope");
    return response;
}

Tokens Tokens::from(const TokenResponse& response, std::string clientId, const std::optional<Tokens>& previous,
                    Date now) {
    Tokens tokens;
    tokens.accessToken = response.access_token;
    // An answer without a refresh token keeps the previous one; a first grant without one stores
    // none.
    tokens.refreshToken = response.refresh_token ? response.refresh_token
                          : previous             ? previous->refreshToken
                                                 : std::nullopt;
    constexpr std::int64_t defaultLifetime = 3600;
    // A missing `expires_in` counts as 3600 seconds: an answer at 1,000,000 seconds without it
    // expires at 1,003,600.
    tokens.expiresAt = secondsSince1970(now) + static_cast<double>(response.expires_in.value_or(defaultLifetime));
    tokens.clientId = std::move(clientId);
    // The answer's scope wins, then the previous credential's, then the default OAuth scope when
    // there is no previous credential.
    tokens.scope = response.scope ? *response.scope : previous ? previous->scope : std::string(OAuth::scope);
    return tokens;
}

bool Tokens::isFresh(Date at) const noexcept {
    constexpr double margin = 60;
    // With `expiresAt` 1,003,600 the token is fresh up to just before 1,003,540 and no longer
    // fresh at 1,003,540 itself.
    return secondsSince1970(at) < expiresAt - margin;
}

Tokens Tokens::decode(const json::Value& value) {
    json::Object object = value.object();
    Tokens tokens;
    tokens.accessToken = object.requiredString("accessToken");
    tokens.refreshToken = object.optionalString("refreshToken");
    // Read as any JSON number, so both the integer and the fractional forms written by `encoded`
    // come back.
    tokens.expiresAt = object.required("expiresAt").number();
    tokens.clientId = object.requiredString("clientId");
    tokens.scope = object.requiredString("scope");
    return tokens;
}

std::string Tokens::encoded() const {
    json::Writer writer;
    // Members are written in name order: accessToken, clientId, expiresAt, refreshToken, scope.
    writer.beginObject().member("accessToken", accessToken).member("clientId", clientId);
    writer.key("expiresAt");
    // Seconds are whole after every grant; a fractional value keeps full precision.
    double whole = 0;
    // A zero fractional part with a magnitude below 9e15 casts to int64 exactly: 1003600.0 is
    // written as 1003600, while 1003600.5, NaN and infinity go to `number`.
    if (std::modf(expiresAt, &whole) == 0.0 && std::abs(whole) < 9.0e15) {
        writer.integer(static_cast<std::int64_t>(whole));
    } else {
        writer.number(expiresAt);
    }
    // With no refresh token the member is left out, and `decode` reads its absence back as none.
    if (refreshToken) writer.member("refreshToken", *refreshToken);
    writer.member("scope", scope).endObject();
    return writer.take();
}

}  // namespace orvel
