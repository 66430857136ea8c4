/*
 * Resolves the home folder and the XDG data, config and cache folders from the environment,
 * falling back to the account's passwd entry for home.
 */
#include "platform/user_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace orvel {
namespace {

std::filesystem::path absoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    // A relative value counts as unset, as the XDG rules require.
    if (value == nullptr) return {};
    std::filesystem::path path(value);
    return path.is_absolute() ? path : std::filesystem::path();
}

std::filesystem::path accountHome() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when there is no fixed limit; 16384 bytes is used then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    // getpwuid_r returns 0 with found null when no entry exists, so both are checked.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr) {
        return found->pw_dir;
    }
    // With no entry the result is empty, and the XDG fallbacks become relative paths such as
    // ".config".
    return {};
}

std::filesystem::path xdgFolder(const char* variable, const char* fallbackUnderHome) {
    std::filesystem::path path = absoluteFromEnvironment(variable);
    return path.empty() ? homeFolder() / fallbackUnderHome : path;
}

}  // namespace

std::filesystem::path homeFolder() {
    std::filesystem::path home = absoluteFromEnvironment("HOME");
    return home.empty() ? accountHome() : home;
}

std::filesystem::path dataHome() { return xdgFolder("XDG_DATA_HOME", ".local/share"); }

std::filesystem::path configHome() { return xdgFolder("XDG_CONFIG_HOME", ".config"); }

std::filesystem::path cacheHome() { return xdgFolder("XDG_CACHE_HOME", ".cache"); }

}  // namespace orvel
