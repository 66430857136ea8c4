/*
 * Derives the S256 challenge once, at construction; generate makes the verifier from 32 secure
 * random bytes encoded as Base64URL.
 */
#include "core/auth/pkce.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "common/crypto/secure_random.h"
#include "common/crypto/sha256.h"
#include "common/encoding/base64url.h"

namespace orvel {

// challenge_ is declared after verifier_, so verifier_ is already set when its challenge is
// derived.
PKCE::PKCE(std::string verifier) : verifier_(std::move(verifier)), challenge_(challenge(verifier_)) {}

PKCE PKCE::generate() { return PKCE(randomToken(32)); }

std::string PKCE::randomToken(std::size_t bytes) {
    std::vector<std::uint8_t> random(bytes);
    fillSecureRandom(random);
    return Base64URL::encode(random);
}

std::string PKCE::challenge(std::string_view verifier) { return Base64URL::encode(SHA256::hash(verifier)); }

}  // namespace orvel
