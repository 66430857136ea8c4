#pragma once

#include <filesystem>

// Tests: tests/common/files/private_files_test.cpp.
namespace orvel {

// Creates `folder` and every missing folder above it with mode 0700, so the
// files the two programs share are readable by their user only. An existing
// folder is left as it is. Throws std::system_error when a component cannot
// be created or exists and is not a folder.
void createPrivateFolders(const std::filesystem::path& folder);

// Makes sure every folder below `base` (which must exist) down to `folder`
// is private to this user: a missing one is made (0700); an existing one must
// be a real folder (a symbolic link in its place is not followed), owned by
// this user, with no access for anyone else. Throws std::system_error naming
// the folder otherwise (ENOTDIR for a link or a file, EPERM for another
// owner or a wider mode), so that nothing private is written elsewhere.
void requirePrivateFolders(const std::filesystem::path& base, const std::filesystem::path& folder);

}  // namespace orvel
