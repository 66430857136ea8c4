/*
 * Keeps one writer of the domain's index at a time through an exclusive flock on index.lock in the
 * host folder, opened or created for each lock. The mount blocks until the lock is free. A command
 * tries without blocking, fails at once while a mount holds it, and otherwise sleeps and retries.
 * The lock lasts as long as the returned object's descriptor.
 */
#include "fileprovider/host/index_writer_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "fileprovider/host/host_error.h"
#include "fileprovider/host/mount/mount_lock.h"
#include "platform/fileprovider/file_error.h"

namespace orvel::host {
namespace {

// As the refresh lock polls: short next to any command.
constexpr std::chrono::milliseconds pollInterval{50};

UniqueFd openLockFile(const fp::DomainManager& manager) {
    const std::filesystem::path file = requireHostFolder(manager) / "index.lock";
    // O_NOFOLLOW refuses a symbolic link at index.lock, and O_CREAT lets the first run make the
    // file.
    UniqueFd fd(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd) throw fp::Error::fromErrno(errno, fp::FileAccess::writing);
    return fd;
}

// Whether the lock was taken; false when someone else holds it.
bool tryLock(const UniqueFd& fd, bool wait) {
    // EINTR retries the call; EWOULDBLOCK comes only with LOCK_NB and means someone else holds the
    // lock.
    while (::flock(fd.get(), LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
        if (errno == EWOULDBLOCK) return false;
        if (errno != EINTR) throw fp::Error::fromErrno(errno, fp::FileAccess::writing);
    }
    return true;
}

}  // namespace

IndexWriterLock IndexWriterLock::forMount(const fp::DomainManager& manager) {
    UniqueFd fd = openLockFile(manager);
    // When blocking, tryLock only returns true or throws, so its result says nothing here.
    static_cast<void>(tryLock(fd, true));
    return IndexWriterLock(std::move(fd));
}

IndexWriterLock IndexWriterLock::forCommand(const fp::DomainManager& manager) {
    UniqueFd fd = openLockFile(manager);
    while (!tryLock(fd, false)) {
        // A mount keeps the lock for its whole lifetime, so waiting for it would never end.
        if (isMounted(manager)) {
            throw HostError("the drive is mounted" + whereMounted(manager) +
                            ", and only the mount may use its index now: work in the mounted folder, or unmount it "
                            "first");
        }
        // Another command: its turn ends soon.
        std::this_thread::sleep_for(pollInterval);
    }
    return IndexWriterLock(std::move(fd));
}

}  // namespace orvel::host
