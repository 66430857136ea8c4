/*
 * Keeps a domain from being mounted twice with a flock on its mount lock file. MountLock holds the
 * exclusive lock for its lifetime, isMounted probes it with a non-blocking shared lock, and
 * whereMounted words the refusal. requireHostFolder prepares the private folder that holds the
 * mount's own state.
 */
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

std::filesystem::path requireHostFolder(const fp::DomainManager& manager, const std::filesystem::path& below) {
    const std::filesystem::path folder = manager.folder().path() / "host" / below;
    try {
        requirePrivateFolders(manager.folder().path(), folder);
    } catch (const std::system_error& failure) {
        throw HostError(failure.what());
    }
    return folder;
}

bool isMounted(const fp::DomainManager& manager) {
    const UniqueFd fd(::open(manager.folder().mountLockFile().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd) return false;
    // EINTR retries; EWOULDBLOCK means another process holds the exclusive lock, and any other
    // failure reads as not mounted.
    while (::flock(fd.get(), LOCK_SH | LOCK_NB) != 0) {
        if (errno != EINTR) return errno == EWOULDBLOCK;
    }
    // The shared lock was granted, so no mount holds the exclusive one.
    return false;
}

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

MountLock::MountLock(const fp::DomainManager& manager) {
    const std::filesystem::path file = manager.folder().mountLockFile();
    requireHostFolder(manager);
    // Close-on-exec: a helper the mount starts must not keep the domain locked.
    fd_ = UniqueFd(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd_) throw fp::Error::fromErrno(errno, fp::FileAccess::writing);
    // Non-blocking, so a second mount fails at once instead of waiting; EINTR retries.
    while (::flock(fd_.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) throw HostError("the drive is already mounted" + whereMounted(manager));
        if (errno != EINTR) throw fp::Error::fromErrno(errno, fp::FileAccess::writing);
    }
}

}  // namespace orvel::host
