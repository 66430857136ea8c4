/*
 * Turns any exception from an operation or enumeration into the platform error handed to the
 * system. Along the way it records on the shared status the problem the application shows, for
 * service and keychain failures. fileProviderError rethrows the captured exception and tells its
 * type apart by the catch clauses that follow. Each service kind goes through one lambda that
 * records the problem before returning the mapped error. Recording swallows its own failures,
 * which keeps the whole mapping noexcept.
 */
#include "fileprovider/error_mapping.h"

#include "common/concurrency/cancellation.h"
#include "core/errors/drive_error.h"
#include "shared/keychain/keychain_error.h"

namespace orvel {
namespace {

using fp::FileProviderCode::cannotSynchronize;
using fp::FileProviderCode::serverUnreachable;

}  // namespace

// Attaches a localized description; the bare fp::Error::fileProvider(code) form used elsewhere in
// this file carries none.
fp::Error makeError(int code, std::string message) { return fp::Error::fileProvider(code, std::move(message)); }

ErrorMapping::ErrorMapping(SharedState state, LocalizationTable texts)
    : state_(std::move(state)), texts_(std::move(texts)) {}

// Catching everything here is what lets fileProviderError stay noexcept: a failing write of the
// status must not escape into a task's completion path.
void ErrorMapping::record(Problem problem) const noexcept {
    try {
        state_.setProblem(problem);
    } catch (...) {
        // The shared status is advisory; the error still reaches the system.
    }
}

fp::Error ErrorMapping::fileProviderError(std::exception_ptr error) const noexcept {
    try {
        // Rethrowing is the only way to learn the type behind an exception_ptr; the catch clauses
        // below are tried in order.
        std::rethrow_exception(error);
    } catch (const fp::Error& platformError) {
        // Platform errors of either domain pass through unchanged and record nothing.
        return platformError;
    } catch (const Cancelled&) {
        // Records no problem, so a cancelled task never shows as offline.
        return fp::Error::cocoa(fp::CocoaCode::userCancelled);
    } catch (const DriveError& driveError) {
        using Kind = DriveError::Kind;
        // Every service kind reaches its answer through this, so each records its problem exactly
        // once, before the error is returned.
        auto recorded = [this](Problem problem, fp::Error mapped) {
            record(problem);
            return mapped;
        };
        switch (driveError.kind()) {
            case Kind::quotaExceeded:
                return recorded(Problem::quota,
                                makeError(fp::FileProviderCode::insufficientQuota, text("problem.quota")));
            case Kind::server:
                // Status 500 and above is a server fault, answered as unreachable so the system
                // tries again later; below 500, for example 403, the request itself was refused,
                // so it cannot synchronize, with the generic text.
                if (driveError.status() >= 500)
                    return recorded(Problem::other, fp::Error::fileProvider(serverUnreachable));
                return recorded(Problem::other, makeError(cannotSynchronize, text("problem.other")));
            // The only kind recorded as offline.
            case Kind::transport: return recorded(Problem::offline, fp::Error::fileProvider(serverUnreachable));
            case Kind::notSignedIn:
                return recorded(Problem::notSignedIn, fp::Error::fileProvider(fp::FileProviderCode::notAuthenticated));
            case Kind::planRequired:
                return recorded(Problem::planRequired, makeError(cannotSynchronize, text("problem.planRequired")));
            case Kind::tooLarge:
                return recorded(Problem::tooLarge, makeError(cannotSynchronize, text("problem.tooLarge")));
            case Kind::notFound:
                return recorded(Problem::other, fp::Error::fileProvider(fp::FileProviderCode::noSuchItem));
            case Kind::readOnly:
                return recorded(Problem::readOnly, fp::Error::cocoa(fp::CocoaCode::fileWriteNoPermission));
            case Kind::badParent:
                return recorded(Problem::crossSpace, makeError(cannotSynchronize, text("problem.crossSpace")));
            case Kind::badName:
                return recorded(Problem::other, fp::Error::cocoa(fp::CocoaCode::fileWriteInvalidFileName));
            case Kind::notUploaded:
            // Both kinds answer like a server outage but record "other", not "offline".
            case Kind::driveOff: return recorded(Problem::other, fp::Error::fileProvider(serverUnreachable));
        }
    } catch (const KeychainError&) {
        // Records and then falls through to the final return.
        record(Problem::other);
    } catch (...) {
    }
    // Reached by a keychain error, by any unknown exception, and by a DriveError whose kind the
    // switch does not list.
    return fp::Error::fileProvider(serverUnreachable);
}

}  // namespace orvel
