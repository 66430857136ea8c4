/*
 * Turns a failed code exchange into a short reason for the browser's failure page by rethrowing
 * the exception and matching its type. Any type not listed gives an empty string.
 */
#include "Orvel_Drive/SignIn/exchange_failure.h"

#include "common/json/json_reader.h"
#include "core/auth/oauth_error.h"
#include "core/errors/drive_error.h"

namespace orvel::app {

std::string exchangeFailureReason(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const OAuthError& error) {
        if (error.kind() == OAuthError::Kind::invalidGrant) return "invalid_grant";
        // Each part appears only when the server sent it, e.g. "HTTP 401 invalid_client: bad
        // secret", or just "HTTP 401".
        std::string reason = "HTTP " + std::to_string(error.status());
        if (error.error()) reason += " " + *error.error();
        if (error.description()) reason += ": " + *error.description();
        return reason;
    } catch (const DriveError& error) {
        return error.what();
    } catch (const json::DecodeError&) {
        return "unreadable token answer";
    } catch (...) {
        return {};
    }
}

}  // namespace orvel::app
