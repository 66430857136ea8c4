#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvel::fake {

// Base64URL without padding (RFC 4648, section 5).
std::string base64URL(std::string_view bytes);

// `bytes` from the system's secure random source, Base64URL-encoded: the
// tokens, codes and signed-URL secrets of the fake service.
std::string randomToken(std::size_t bytes = 32);

// The S256 code challenge of a PKCE verifier (RFC 7636): Base64URL(SHA-256(verifier)).
std::string pkceChallenge(std::string_view verifier);

// Compares two secrets without leaking where they differ.
bool sameSecret(std::string_view a, std::string_view b);

}  // namespace orvel::fake
