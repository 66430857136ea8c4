#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/auth/token_storage.h"
#include "platform/keychain/secret_store.h"

namespace orvel {

// The token storage of both programs: one keychain item, identified by its
// service, account and group attributes, holding the JSON form of `Tokens`.
// Either program may rewrite it; the last write wins.
//
// Every call talks to the Secret Service synchronously and may block (a busy
// or starting keyring daemon, D-Bus time-outs): never call it on a UI thread.
// Failures are `KeychainError`s: a locked or unreachable keyring is one, not
// "signed out". Item data that is not `Tokens` JSON loads as none. Tokens are
// never logged and never appear in an error text.
class KeychainTokenStorage final : public TokenStorage {
public:
    static constexpr const char* defaultAccount = "tokens";

    // Over the desktop's Secret Service.
    KeychainTokenStorage(std::string group, std::string service, std::string account);
    KeychainTokenStorage(std::string group, std::string service, std::string account,
                         std::shared_ptr<secret::SecretStore> store);

    // The attributes that identify the item; sign-out deletes by them too.
    [[nodiscard]] const secret::ItemAttributes& baseQuery() const noexcept { return item_; }

    [[nodiscard]] std::optional<Tokens> load() override;
    void save(const Tokens& tokens) override;
    void clear() override;

private:
    secret::ItemAttributes item_;
    std::shared_ptr<secret::SecretStore> store_;
};

}  // namespace orvel
