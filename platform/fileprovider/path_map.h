#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/fileprovider/item.h"

namespace orvel::fp {

// Where a host shows each item under its mount point: item identifier to a
// path relative to the mount point ({"<identifier>":"<relative path>", ...}).
using PathMap = std::map<ItemIdentifier, std::filesystem::path, std::less<>>;

// A path that stays inside the mount point: relative, not empty, UTF-8,
// without "." or ".." components. Only such paths are written and answered.
[[nodiscard]] bool isContainedRelativePath(const std::filesystem::path& path);

// Replaces `file` atomically (mode 0600); an entry whose path is not contained
// is refused with Cocoa 514 before anything is written. Failures throw fp::Error.
void writePathMap(const std::filesystem::path& file, const PathMap& map);

// The path of `identifier` in the map in `file`; none when the file is
// missing or undecodable, the identifier is not in it, or its path is not
// contained. Other read failures throw fp::Error.
[[nodiscard]] std::optional<std::filesystem::path> readMappedPath(const std::filesystem::path& file,
                                                                  std::string_view identifier);

}  // namespace orvel::fp
