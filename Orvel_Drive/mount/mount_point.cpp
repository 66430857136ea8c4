#include "Orvel_Drive/mount/mount_point.h"

#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/user_folders.h"

namespace orvel::app {
namespace {

// Without "." and ".." steps and without a trailing "/" (the root stays "/").
std::filesystem::path normalFolder(const std::filesystem::path& path) {
    std::filesystem::path normal = path.lexically_normal();
    if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
    return normal;
}

// The kernel writes a space, tab, newline or backslash in a mount table's
// path as a backslash and three octal digits.
std::string unescapeMountPath(std::string_view text) {
    std::string path;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const bool octal = text[at] == '\\' && at + 3 < text.size() && text[at + 1] >= '0' && text[at + 1] <= '3' &&
                           text[at + 2] >= '0' && text[at + 2] <= '7' && text[at + 3] >= '0' && text[at + 3] <= '7';
        if (!octal) {
            path += text[at];
            continue;
        }
        path += static_cast<char>((text[at + 1] - '0') * 64 + (text[at + 2] - '0') * 8 + (text[at + 3] - '0'));
        at += 3;
    }
    return path;
}

std::string mountsTableText() {
    std::ifstream table("/proc/self/mounts");
    return std::string(std::istreambuf_iterator<char>(table), std::istreambuf_iterator<char>());
}

// The folder's path as the kernel's mount table names it: the parent's
// symbolic links resolved, the folder itself left alone (a FUSE mount whose
// program ended cannot be looked at).
std::filesystem::path tablePathOf(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::path parent = std::filesystem::canonical(folder.parent_path(), error);
    return error ? folder : parent / folder.filename();
}

bool isEmptyFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    return !error && entries == std::filesystem::directory_iterator();
}

std::optional<MountProblem> createFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder.parent_path(), error);
    if (error) return MountProblem::couldNotStart;
    if (::mkdir(folder.c_str(), 0700) != 0)
        return errno == EEXIST ? MountProblem::folderInUse : MountProblem::couldNotStart;
    // Exactly 0700, whatever the umask took away.
    if (::chmod(folder.c_str(), 0700) != 0) return MountProblem::couldNotStart;
    return std::nullopt;
}

}  // namespace

std::filesystem::path chooseMountPoint(const std::optional<std::string>& configured,
                                       const std::filesystem::path& home) {
    if (configured) {
        const std::filesystem::path path(*configured);
        if (path.is_absolute()) return normalFolder(path);
        if (configured->starts_with("~/") && configured->size() > 2) {
            return normalFolder(home / configured->substr(2));
        }
    }
    return home / defaultMountPointName;
}

std::filesystem::path configuredMountPoint(const std::optional<Preferences>& standard) {
    return chooseMountPoint(standard ? standard->string(mountPointKey) : std::nullopt, homeFolder());
}

bool isFUSEMountPoint(const std::filesystem::path& folder, std::string_view mountsTable) {
    std::istringstream lines{std::string(mountsTable)};
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string device;
        std::string point;
        std::string type;
        if (!(fields >> device >> point >> type)) continue;
        if ((type == "fuse" || type.starts_with("fuse.")) && unescapeMountPath(point) == folder.string()) return true;
    }
    return false;
}

std::optional<MountProblem> prepareMountPoint(const std::filesystem::path& mountPoint) {
    // Looked up before the folder is touched: the folder of a mount whose
    // program ended answers every look with an error.
    if (isFUSEMountPoint(tablePathOf(mountPoint), mountsTableText())) return std::nullopt;
    struct stat status {};
    if (::stat(mountPoint.c_str(), &status) != 0) {
        if (errno == ENOENT) return createFolder(mountPoint);
        // A FUSE mount whose program ended, reached through a symbolic link.
        if (errno == ENOTCONN) return std::nullopt;
        return MountProblem::couldNotStart;
    }
    if (!S_ISDIR(status.st_mode) || !isEmptyFolder(mountPoint)) return MountProblem::folderInUse;
    return std::nullopt;
}

}  // namespace orvel::app
