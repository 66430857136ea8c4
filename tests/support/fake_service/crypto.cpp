/*
 * Builds the fake service's secrets from OpenSSL: secure random bytes and SHA-256 digests both go
 * through the hand-written unpadded Base64URL encoder, and secrets are compared with
 * CRYPTO_memcmp.
 */
#include "tests/support/fake_service/crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <stdexcept>
#include <vector>

namespace orvel::fake {

std::string base64URL(std::string_view bytes) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    // Four characters per three bytes, rounded up, is the exact unpadded length: 32 bytes give
    // (128 + 2) / 3 = 43 characters.
    out.reserve((bytes.size() * 4 + 2) / 3);
    std::size_t i = 0;
    auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
    for (; i + 3 <= bytes.size(); i += 3) {
        // Each full group packs three bytes into 24 bits, which are emitted as four 6-bit indices
        // from the highest bits down.
        const unsigned group = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
        for (int shift = 18; shift >= 0; shift -= 6) out += alphabet[(group >> shift) & 63];
    }
    const std::size_t rest = bytes.size() - i;
    // A leftover byte gives two characters and two leftover bytes give three; no '=' padding is
    // added.
    if (rest == 1) {
        const unsigned group = byte(i) << 16;
        out += alphabet[(group >> 18) & 63];
        out += alphabet[(group >> 12) & 63];
    } else if (rest == 2) {
        const unsigned group = (byte(i) << 16) | (byte(i + 1) << 8);
        out += alphabet[(group >> 18) & 63];
        out += alphabet[(group >> 12) & 63];
        out += alphabet[(group >> 6) & 63];
    }
    return out;
}

std::string randomToken(std::size_t bytes) {
    std::vector<unsigned char> buffer(bytes);
    // Zero bytes skips RAND_bytes entirely and yields an empty string.
    if (bytes > 0 && RAND_bytes(buffer.data(), static_cast<int>(buffer.size())) != 1) {
        throw std::runtime_error("no secure random bytes available");
    }
    return base64URL(std::string_view(reinterpret_cast<const char*>(buffer.data()), buffer.size()));
}

std::string pkceChallenge(std::string_view verifier) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    // SHA-256 sets length to 32, so the challenge is always 43 characters.
    if (EVP_Digest(verifier.data(), verifier.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 failed");
    }
    return base64URL(std::string_view(reinterpret_cast<const char*>(digest.data()), length));
}

bool sameSecret(std::string_view a, std::string_view b) {
    // The lengths are compared plainly first; only the contents are compared in constant time.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace orvel::fake
