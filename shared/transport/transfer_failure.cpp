/*
 * Converts a libcurl transfer failure into a DriveError, choosing server or transport by the
 * failure's kind.
 */
#include "shared/transport/transfer_failure.h"

namespace orvel {

DriveError asDriveError(const curl::TransferError& error) {
    if (error.kind() == curl::TransferError::Kind::unsendableRequest) return DriveError::server(0, error.what());
    return DriveError::transport(error.what());
}

}  // namespace orvel
