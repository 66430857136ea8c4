#pragma once

#include <system_error>

#include "platform/fileprovider/error.h"

namespace orvel::fp {

// The Cocoa error of a local file failure that the shared file helpers report
// as std::system_error (std::filesystem's errors included), by its errno.
[[nodiscard]] Error fileError(const std::system_error& failure, FileAccess access);
// The same with the failure's text, which names the file, as the description:
// for the program's own state files, whose errors a person reads.
[[nodiscard]] Error describedFileError(const std::system_error& failure, FileAccess access);

}  // namespace orvel::fp
