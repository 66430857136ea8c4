#pragma once

#include <filesystem>

namespace orvel {

// Removes `path` (a file, or an empty folder) when it is there, for clean-up
// whose failure changes nothing for the caller: what stays is found later.
void removeQuietly(const std::filesystem::path& path) noexcept;
// The same for a whole folder with everything in it.
void removeAllQuietly(const std::filesystem::path& path) noexcept;

}  // namespace orvel
