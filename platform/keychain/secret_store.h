#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvel::secret {

// What identifies one secret item.
struct ItemAttributes {
    std::string service;
    std::string account;
    std::string group;

    bool operator==(const ItemAttributes&) const = default;
};

// One secret item's bytes, by attributes. Calls are synchronous and may block
// on another process, so they never run on a UI thread. Failures throw
// `SecretStoreError`.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    // The item's bytes, or none when there is no such item.
    [[nodiscard]] virtual std::optional<std::string> load(const ItemAttributes& item) = 0;
    // Creates the item or replaces its bytes; `label` is what keyring managers show.
    virtual void store(const ItemAttributes& item, std::string_view label, std::string_view bytes) = 0;
    // Deletes the item; a missing item is no failure.
    virtual void remove(const ItemAttributes& item) = 0;
};

}  // namespace orvel::secret
