#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace orvel::secret {

// Result codes of the secret store. They carry the numbers the keychain uses
// for the same cases, so a code means the same thing in every program's texts.
enum class Status : std::int32_t {
    success = 0,
    badParameter = -50,     // an attribute the store cannot hold (not UTF-8)
    serviceFailed = -2070,  // the Secret Service answered with an error
    notAvailable = -25291,  // no session bus, no Secret Service or no default keyring
    itemNotFound = -25300,
    locked = -25308,  // the keyring is locked; only its user can unlock it
};

// The store's message for a status; none for a number it does not know.
[[nodiscard]] std::optional<std::string_view> statusMessage(std::int32_t status) noexcept;

// A failed call to the secret store. Its text names the status only, never
// an item's attributes or bytes.
class SecretStoreError : public std::exception {
public:
    explicit SecretStoreError(Status status);

    [[nodiscard]] Status status() const noexcept { return status_; }
    [[nodiscard]] const char* what() const noexcept override { return text_.c_str(); }

private:
    Status status_;
    std::string text_;
};

}  // namespace orvel::secret
