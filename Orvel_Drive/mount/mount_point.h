#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "Orvel_Drive/mount/mount_launcher.h"
#include "platform/preferences.h"

// Where the drive is shown as a folder, and whether that folder may be
// mounted on.
namespace orvel::app {

// The key of the application's standard suite that names the mount point.
inline constexpr std::string_view mountPointKey = "mountPoint";
inline constexpr std::string_view defaultMountPointName = "Orvel Drive";

// `configured` when it is an absolute path or starts with "~/" (under
// `home`), without "." and ".." steps or a trailing "/"; else
// `home`/"Orvel Drive".
[[nodiscard]] std::filesystem::path chooseMountPoint(const std::optional<std::string>& configured,
                                                     const std::filesystem::path& home);
// The mount point `standard` names under `mountPointKey`, for the user's home.
[[nodiscard]] std::filesystem::path configuredMountPoint(const std::optional<Preferences>& standard);

// True when `mountsTable` (the text of /proc/self/mounts) lists a FUSE file
// system mounted at `folder`.
[[nodiscard]] bool isFUSEMountPoint(const std::filesystem::path& folder, std::string_view mountsTable);

// Makes `mountPoint` ready to be mounted on: a missing folder is created
// (0700, with its parents). An empty folder is ready, and so is a FUSE
// mount there (a mount of the drive whose program ended; the new one
// replaces it). Anything else is in use: nothing is mounted over a user's files.
[[nodiscard]] std::optional<MountProblem> prepareMountPoint(const std::filesystem::path& mountPoint);

}  // namespace orvel::app
