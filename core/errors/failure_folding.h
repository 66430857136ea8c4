#pragma once

namespace orvel {

// Called inside a catch block: rethrows the failure being handled in the
// service's error model. A `DriveError` and `Cancelled` pass unchanged; any
// other failure becomes `DriveError::transport` with its description.
[[noreturn]] void rethrowAsDriveError();

}  // namespace orvel
