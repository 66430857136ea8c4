#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace orvel {

// A failed keychain call, by its status code. Its text (`description`) is
// "Keychain " + the decimal status + ": " + the secret store's message for that
// status, or "?" when it has none; never anything of the item.
class KeychainError : public std::exception {
public:
    explicit KeychainError(std::int32_t status);

    [[nodiscard]] std::int32_t status() const noexcept { return status_; }
    [[nodiscard]] const std::string& description() const noexcept { return description_; }
    [[nodiscard]] const char* what() const noexcept override { return description_.c_str(); }

    bool operator==(const KeychainError& other) const noexcept { return status_ == other.status_; }

private:
    std::int32_t status_;
    std::string description_;
};

}  // namespace orvel
