/*
 * Creates or checks chains of folders. createPrivateFolders walks the path by name, making each
 * missing component with mode 0700 and accepting any existing folder. requirePrivateFolders walks
 * by file descriptor from base, opening each component relative to the previous one without
 * following links, so a link swapped in during the walk is never followed. It also checks the
 * owner and mode of each folder.
 */
#include "common/files/private_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "common/files/unique_fd.h"

namespace orvel {

void createPrivateFolders(const std::filesystem::path& folder) {
    std::filesystem::path prefix;
    for (const auto& component : folder) {
        prefix /= component;
        // The root "/" and the empty component that a trailing slash yields are skipped, not
        // created.
        if (component == prefix.root_path() || component.empty()) continue;
        if (::mkdir(prefix.c_str(), 0700) == 0) continue;
        int error = errno;
        struct stat status {};
        // EEXIST alone does not prove a folder, so a file of that name (or a link to a file) fails
        // with ENOTDIR.
        if (error == EEXIST && ::stat(prefix.c_str(), &status) == 0) {
            if (S_ISDIR(status.st_mode)) continue;
            error = ENOTDIR;
        }
        throw std::system_error(error, std::generic_category(), "create folder " + prefix.string());
    }
}

void requirePrivateFolders(const std::filesystem::path& base, const std::filesystem::path& folder) {
    UniqueFd current(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!current) throw std::system_error(errno, std::generic_category(), "open folder " + base.string());
    std::filesystem::path reached = base;
    // Components are taken relative to base; a folder outside base yields ".." components, which
    // are refused with EINVAL.
    for (const auto& component : folder.lexically_relative(base)) {
        if (component.empty() || component == ".") continue;
        reached /= component;
        const std::string name = component.string();
        if (component == ".." || (::mkdirat(current.get(), name.c_str(), 0700) != 0 && errno != EEXIST)) {
            throw std::system_error(component == ".." ? EINVAL : errno, std::generic_category(),
                                    "create folder " + reached.string());
        }
        UniqueFd next(::openat(current.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next) {
            const int error = errno == ELOOP ? ENOTDIR : errno;
            throw std::system_error(error, std::generic_category(),
                                    reached.string() + " is not a private folder (a link or not a folder)");
        }
        struct stat status {};
        if (::fstat(next.get(), &status) != 0) {
            throw std::system_error(errno, std::generic_category(), "look at folder " + reached.string());
        }
        // Any group or other permission bit (mode & 077) fails the check; for example, 0750 is
        // refused while 0700 passes.
        if (status.st_uid != ::geteuid() || (status.st_mode & 077) != 0) {
            throw std::system_error(EPERM, std::generic_category(),
                                    reached.string() + " is not a private folder (another owner, or open to others)");
        }
        current = std::move(next);
    }
}

}  // namespace orvel
