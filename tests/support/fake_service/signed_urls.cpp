/*
 * Maps random tokens to the grant each signed URL carries. It has no lock, so its owner must
 * serialise all calls.
 */
#include "tests/support/fake_service/signed_urls.h"

#include "tests/support/fake_service/crypto.h"

namespace orvel::fake {

std::string SignedURLTable::issue(SignedGrant grant) {
    std::string token = randomToken();
    grants_.emplace(token, std::move(grant));
    return token;
}

std::optional<SignedGrant> SignedURLTable::find(const std::string& token) const {
    const auto found = grants_.find(token);
    if (found == grants_.end()) return std::nullopt;
    // Returns a copy, so the caller's grant stays valid after a later revoke.
    return found->second;
}

// Erasing a token that is not present does nothing.
void SignedURLTable::revoke(const std::string& token) { grants_.erase(token); }

}  // namespace orvel::fake
