/*
 * Builds the error's text once from the status and the store's message, or "?".
 */
#include "shared/keychain/keychain_error.h"

#include "platform/keychain/secret_status.h"

namespace orvel {

KeychainError::KeychainError(std::int32_t status)
    : status_(status), description_("Keychain " + std::to_string(status) + ": " +
                                    std::string(secret::statusMessage(status).value_or("?"))) {}

}  // namespace orvel
