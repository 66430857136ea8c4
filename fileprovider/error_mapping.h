#pragma once

#include <exception>
#include <string>

#include "platform/fileprovider/error.h"
#include "platform/localization.h"
#include "shared/status/shared_state.h"

namespace orvel {

// An error of the file-provider domain whose description is `message`.
[[nodiscard]] fp::Error makeError(int code, std::string message);

// The one way a failure of an operation or an enumeration becomes the error
// handed to the system. Service errors also record the problem the
// application shows; errors the system already understands pass unchanged.
class ErrorMapping {
public:
    ErrorMapping(SharedState state, LocalizationTable texts);

    // Never throws. Platform errors of both domains pass unchanged; a
    // cancelled task gives "user cancelled", never "offline"; service errors
    // map by their kind and record their problem; a keychain failure answers
    // "server unreachable" (the system tries again later) and records "other",
    // so the application does not show "up to date" while nothing syncs;
    // anything else answers "server unreachable" and records nothing.
    [[nodiscard]] fp::Error fileProviderError(std::exception_ptr error) const noexcept;

private:
    [[nodiscard]] std::string text(std::string_view key) const { return texts_.text(key); }
    void record(Problem problem) const noexcept;

    SharedState state_;
    LocalizationTable texts_;
};

}  // namespace orvel
