#pragma once

#include <cstddef>
#include <filesystem>

#include "common/time/date.h"

namespace orvel::fp {

// Makes `folder` (whose parent exists) a private folder: created with mode
// 0700 when missing, an existing one set back to 0700. A symbolic link or a
// file in its place is refused (Cocoa 516, file exists); other failures throw
// fp::Error from errno.
void preparePrivateFolder(const std::filesystem::path& folder);

// Removes every entry of `folder` (a folder with all it holds) last modified
// before `cutoff`, without following symbolic links; a missing folder holds
// nothing. Returns how many entries went. Failures throw fp::Error.
std::size_t removeEntriesModifiedBefore(const std::filesystem::path& folder, Date cutoff);

}  // namespace orvel::fp
