/*
 * Gives each Status a fixed message, and builds SecretStoreError's text from it.
 */
#include "platform/keychain/secret_status.h"

namespace orvel::secret {

std::optional<std::string_view> statusMessage(std::int32_t status) noexcept {
    switch (static_cast<Status>(status)) {
        case Status::success: return "No error.";
        case Status::badParameter: return "An item attribute is not valid text.";
        case Status::serviceFailed: return "The Secret Service failed.";
        case Status::notAvailable: return "The Secret Service is not available.";
        case Status::itemNotFound: return "The item could not be found in the keyring.";
        case Status::locked: return "The keyring is locked.";
    }
    // A number that matches no enumerator falls out of the switch and gets no message.
    return std::nullopt;
}

// A status with no message gets the text "?".
SecretStoreError::SecretStoreError(Status status)
    : status_(status), text_(statusMessage(static_cast<std::int32_t>(status)).value_or("?")) {}

}  // namespace orvel::secret
