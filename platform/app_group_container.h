#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace orvel {

// Stands in for the application-group container, the folder the application
// and the extension share: $XDG_DATA_HOME/<group>/ (or ~/.local/share/<group>/),
// created with mode 0700. None when `group` cannot name a folder (empty, ".",
// "..", holding "/" or NUL) or the folder cannot be made.
[[nodiscard]] std::optional<std::filesystem::path> appGroupContainer(std::string_view group);

// The private per-user folder that takes the container's place when there is
// none: $XDG_CACHE_HOME/orvel-drive/ (or ~/.cache/orvel-drive/), mode 0700.
// Never a folder that other users can write to, such as /tmp. Created when
// possible; the path is returned either way.
[[nodiscard]] std::filesystem::path privateFallbackFolder();

}  // namespace orvel
