#pragma once

#include <filesystem>

namespace orvel::app {

// True when some process holds a flock on `file` now (shared or exclusive).
// Looks without creating the file and lets go at once; a missing or
// unreadable file is held by nobody.
[[nodiscard]] bool isLockHeld(const std::filesystem::path& file);

}  // namespace orvel::app
