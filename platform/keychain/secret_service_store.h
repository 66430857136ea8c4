#pragma once

#include "platform/keychain/secret_store.h"

namespace orvel::secret {

// The desktop's Secret Service (gnome-keyring, KWallet) over libsecret: it
// stands for the keychain. Items live in the default collection under the
// schema "org.orvel.Drive.Secret" with string attributes service, account and
// group. Never falls back to a file.
//
// libsecret answers a locked or missing keyring with a silent "no item", so
// every call first checks that the default collection exists and is unlocked:
// a locked one fails with Status::locked, an unreachable service or missing
// keyring with Status::notAvailable. Every call talks D-Bus synchronously and
// may block: never call it on a UI thread.
class SecretServiceStore final : public SecretStore {
public:
    std::optional<std::string> load(const ItemAttributes& item) override;
    void store(const ItemAttributes& item, std::string_view label, std::string_view bytes) override;
    void remove(const ItemAttributes& item) override;
};

}  // namespace orvel::secret
