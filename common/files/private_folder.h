#pragma once

#include <filesystem>

namespace orvel {

// Creates `folder` and every missing folder above it with mode 0700, so the
// files the two programs share are readable by their user only. An existing
// folder is left as it is. Throws std::system_error when a component cannot
// be created or exists and is not a folder.
void createPrivateFolders(const std::filesystem::path& folder);

}  // namespace orvel
