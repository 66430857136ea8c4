#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include <simdjson.h>

// Files that the two programs share: private to the user, replaced in one step
// so a reader in the other program sees either the old or the new contents,
// never a mixture.
namespace orvel::PrivateFiles {

// Creates `folder` and any missing parent, each new one readable only by the
// user (0700); folders that exist already are left as they are. Throws
// std::system_error.
void createFolders(const std::filesystem::path& folder);

// Replaces `target` with `bytes`: a new temporary file (0600) in the same
// folder is written, flushed to disk and renamed over the target. Any failure
// removes the temporary file and throws std::system_error; the target then
// still holds its old contents. The folder must exist.
void replace(const std::filesystem::path& target, std::string_view bytes);

// The whole file in a buffer that simdjson parses in place; none when it
// cannot be opened or read.
std::optional<simdjson::padded_string> readPadded(const std::filesystem::path& file);

}  // namespace orvel::PrivateFiles
