#pragma once

#include <optional>
#include <ostream>

#include "core/auth/oauth_error.h"
#include "core/errors/drive_error.h"

namespace orvel {

// The `Error` that `body` throws, or none when it returns normally; any
// other exception escapes and fails the test.
template <typename Error, typename Body>
std::optional<Error> thrown(Body&& body) {
    try {
        body();
    } catch (const Error& error) {
        return error;
    }
    return std::nullopt;
}

// Readable failure messages for the error values.
inline void PrintTo(const DriveError& error, std::ostream* out) {
    *out << error.what();
    if (error.message()) *out << " message: " << *error.message();
}

inline void PrintTo(const OAuthError& error, std::ostream* out) {
    *out << error.what();
    if (error.description()) *out << " description: " << *error.description();
}

}  // namespace orvel
