#pragma once

#include "core/errors/drive_error.h"
#include "platform/http/transfer_error.h"

namespace orvel {

// A transfer that produced no HTTP response, in the service's error model. A
// request that can never be sent as it is (a header field with a line break,
// a method that is not a token) is `DriveError::server` with status 0, no
// answer, and the failure's text as its code: sending it again would fail the
// same way, so it is neither a transport failure nor worth trying again
// (`isTransient`). Any other failure is `DriveError::transport` with the text.
[[nodiscard]] DriveError asDriveError(const curl::TransferError& error);

}  // namespace orvel
