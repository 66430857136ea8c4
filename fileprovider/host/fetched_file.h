#pragma once

#include <filesystem>
#include <string_view>

namespace orvel::host {

// The local name of the `attempt`-th try to place a file the service calls
// `name`: fp::safeComponent(name) first, then "base (2).ext", "base (3).ext"
// ... with the base cut (at a UTF-8 character boundary) so that the whole
// stays within 255 bytes.
[[nodiscard]] std::string candidateName(std::string_view name, int attempt);

// Moves the downloaded `file` into `folder` under the first candidate name
// that is free, never replacing anything there: renamed when both lie on one
// file system, else copied (mode 0600, flushed) and the original removed.
// `file` is gone afterwards, also when this fails. Returns the new path.
// Failures throw fp::Error from their errno; Cocoa 516 when every candidate
// up to the thousandth is taken.
[[nodiscard]] std::filesystem::path moveIntoFolder(const std::filesystem::path& file,
                                                   const std::filesystem::path& folder, std::string_view name);

}  // namespace orvel::host
