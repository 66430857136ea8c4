/*
 * Finds the per-user folders that the application and the extension share, and creates them
 * privately. The container gives up on any failure, but the fallback folder is returned even when
 * it could not be made.
 */
#include "platform/app_group_container.h"

#include <system_error>

#include "common/files/path_component.h"
#include "common/files/private_folder.h"
#include "platform/user_folders.h"

namespace orvel {

std::optional<std::filesystem::path> appGroupContainer(std::string_view group) {
    // The name is checked before joining, so ".." or a name with "/" cannot point outside the data
    // folder.
    if (!isSafePathComponent(group)) return std::nullopt;
    std::filesystem::path container = dataHome() / group;
    try {
        createPrivateFolders(container);
    } catch (const std::system_error&) {
        return std::nullopt;
    }
    return container;
}

std::filesystem::path privateFallbackFolder() {
    std::filesystem::path folder = cacheHome() / "orvel-drive";
    try {
        createPrivateFolders(folder);
    } catch (const std::system_error&) {
        // Whoever opens a file here reports the failure.
    }
    return folder;
}

}  // namespace orvel
