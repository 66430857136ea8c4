/*
 * Translates whatever exception is being handled into the service's error model.
 */
#include "core/errors/failure_folding.h"

#include <exception>

#include "common/concurrency/cancellation.h"
#include "core/errors/drive_error.h"

namespace orvel {

void rethrowAsDriveError() {
    try {
        // This needs an active exception; with none, `throw;` calls std::terminate.
        throw;
    } catch (const DriveError&) {
        // DriveError derives from std::exception, so its handler must come first or it would be
        // rewrapped.
        throw;
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& error) {
        throw DriveError::transport(error.what());
    } catch (...) {
        throw DriveError::transport("unknown failure");
    }
}

}  // namespace orvel
