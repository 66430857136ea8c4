#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvel {

// The proof key of one sign-in (RFC 7636, method S256): the verifier goes into
// the code exchange, the challenge into the authorization URL. Immutable.
class PKCE {
public:
    static constexpr std::string_view method = "S256";

    // Keeps the verifier and derives its challenge.
    explicit PKCE(std::string verifier);

    // A fresh proof key whose verifier is 32 secure random bytes (43 characters).
    [[nodiscard]] static PKCE generate();

    // `bytes` secure random bytes as Base64URL text: 32 give 43 characters,
    // 16 give 22, 0 gives "". Throws std::system_error only when the kernel
    // refuses to give random bytes.
    [[nodiscard]] static std::string randomToken(std::size_t bytes);

    // Base64URL of the SHA-256 digest of the verifier's UTF-8 bytes.
    [[nodiscard]] static std::string challenge(std::string_view verifier);

    [[nodiscard]] const std::string& verifier() const noexcept { return verifier_; }
    [[nodiscard]] const std::string& challenge() const noexcept { return challenge_; }

    bool operator==(const PKCE&) const = default;

private:
    std::string verifier_;
    std::string challenge_;
};

}  // namespace orvel
