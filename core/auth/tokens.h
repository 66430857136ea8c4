#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/json/json_reader.h"
#include "common/time/date.h"

namespace orvel {

// The token endpoint's answer. Decoded only.
struct TokenResponse {
    std::string access_token;
    std::optional<std::string> token_type;   // not used
    std::optional<std::int64_t> expires_in;  // seconds
    std::optional<std::string> refresh_token;
    std::optional<std::string> scope;

    [[nodiscard]] static TokenResponse decode(const json::Value& value);
};

// The persisted credential, shared by both programs through one keychain item.
struct Tokens {
    std::string accessToken;
    std::optional<std::string> refreshToken;
    double expiresAt = 0;  // seconds since 1970
    std::string clientId;
    std::string scope;

    // Builds the credential from a token answer; a refresh answer that leaves
    // out the refresh token or scope keeps the previous ones.
    [[nodiscard]] static Tokens from(const TokenResponse& response, std::string clientId,
                                     const std::optional<Tokens>& previous, Date now);

    // The access token may still be used: more than 60 seconds before expiry.
    [[nodiscard]] bool isFresh(Date at) const noexcept;

    [[nodiscard]] static Tokens decode(const json::Value& value);
    // The stored JSON form; never contains anything but these five members.
    [[nodiscard]] std::string encoded() const;

    bool operator==(const Tokens&) const = default;
};

}  // namespace orvel
