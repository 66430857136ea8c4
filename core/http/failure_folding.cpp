/*
 * Rethrows the exception being handled in the service's error model and must run inside a catch
 * block.
 */
#include "core/http/failure_folding.h"

#include <exception>

#include "core/concurrency/cancellation.h"
#include "core/http/drive_error.h"

namespace orvel {

void rethrowAsDriveError() {
    try {
        // Handlers are tried in order, so only a failure matching neither earlier handler gets
        // wrapped.
        throw;
    } catch (const DriveError&) {
        throw;
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& error) {
        throw DriveError::transport(error.what());
    } catch (...) {
        // A non-standard exception has no text, so it gets a fixed description.
        throw DriveError::transport("unknown failure");
    }
}

}  // namespace orvel
