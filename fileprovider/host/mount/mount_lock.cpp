#include "fileprovider/host/mount/mount_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "common/files/private_folder.h"
#include "fileprovider/host/host_error.h"
#include "platform/fileprovider/file_error.h"

namespace orvel::host {
namespace {

std::string whereMounted(const fp::DomainManager& manager) {
    try {
        if (const std::optional<std::filesystem::path> point = manager.state().mountPoint) {
            return " at " + point->string();
        }
    } catch (const fp::Error&) {
        // Only the message loses its detail.
    }
    return " by another process";
}

}  // namespace

MountLock::MountLock(const fp::DomainManager& manager) {
    const std::filesystem::path file = manager.folder().mountLockFile();
    try {
        createPrivateFolders(file.parent_path());
    } catch (const std::system_error& failure) {
        throw fp::fileError(failure, fp::FileAccess::writing);
    }
    // Close-on-exec: a helper the mount starts must not keep the domain locked.
    fd_ = UniqueFd(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd_) throw fp::Error::fromErrno(errno, fp::FileAccess::writing);
    while (::flock(fd_.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) throw HostError("the drive is already mounted" + whereMounted(manager));
        if (errno != EINTR) throw fp::Error::fromErrno(errno, fp::FileAccess::writing);
    }
}

}  // namespace orvel::host
