#include "common/files/private_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

namespace orvel {

void createPrivateFolders(const std::filesystem::path& folder) {
    std::filesystem::path prefix;
    for (const auto& component : folder) {
        prefix /= component;
        if (component == prefix.root_path() || component.empty()) continue;
        if (::mkdir(prefix.c_str(), 0700) == 0) continue;
        int error = errno;
        struct stat status {};
        if (error == EEXIST && ::stat(prefix.c_str(), &status) == 0) {
            if (S_ISDIR(status.st_mode)) continue;
            error = ENOTDIR;
        }
        throw std::system_error(error, std::generic_category(), "create folder " + prefix.string());
    }
}

}  // namespace orvel
