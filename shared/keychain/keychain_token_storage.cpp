/*
 * Keeps OAuth tokens as one JSON item in the secret store, found by group, service and account.
 * Each call goes straight to the store through keychainCall, which turns a SecretStoreError into a
 * KeychainError carrying only its status. Data that cannot be decoded reads as no tokens.
 */
#include "shared/keychain/keychain_token_storage.h"

#include <utility>

#include "common/json/json_reader.h"
#include "platform/keychain/secret_service_store.h"
#include "platform/keychain/secret_status.h"
#include "shared/keychain/keychain_error.h"

namespace orvel {
namespace {

// What keyring managers show for the item.
constexpr std::string_view itemLabel = "Orvel Drive sign-in";

// Runs one secret-store call, turning its failure into the keychain's error.
template <typename Call>
auto keychainCall(Call call) {
    try {
        return call();
    } catch (const secret::SecretStoreError& error) {
        // Only the numeric status carries over; KeychainError builds its own text from it.
        throw KeychainError(static_cast<std::int32_t>(error.status()));
    }
}

}  // namespace

// Without a given store, each storage makes its own SecretServiceStore.
KeychainTokenStorage::KeychainTokenStorage(std::string group, std::string service, std::string account)
    : KeychainTokenStorage(std::move(group), std::move(service), std::move(account),
                           std::make_shared<secret::SecretServiceStore>()) {}

KeychainTokenStorage::KeychainTokenStorage(std::string group, std::string service, std::string account,
                                           std::shared_ptr<secret::SecretStore> store)
    : item_{std::move(service), std::move(account), std::move(group)}, store_(std::move(store)) {}

std::optional<Tokens> KeychainTokenStorage::load() {
    const std::optional<std::string> data = keychainCall([&] { return store_->load(item_); });
    if (!data) return std::nullopt;
    try {
        // Only decode errors are caught; a KeychainError from the load above still reaches the
        // caller.
        return json::decodeDocument(*data, Tokens::decode);
    } catch (const json::DecodeError&) {
        // Unreadable data reads as signed out; the next save overwrites it.
        return std::nullopt;
    }
}

void KeychainTokenStorage::save(const Tokens& tokens) {
    const std::string data = tokens.encoded();
    // Every save uses the same label; store replaces the bytes of an existing item.
    keychainCall([&] { store_->store(item_, itemLabel, data); });
}

void KeychainTokenStorage::clear() {
    // Removing an absent item is no failure, so clearing while signed out does nothing.
    keychainCall([&] { store_->remove(item_); });
}

}  // namespace orvel
