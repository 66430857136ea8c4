/*
 * Takes an exclusive flock on a domain's lock file in the constructor and holds it until the
 * descriptor closes when the object is destroyed.
 */
#include "platform/fileprovider/domain_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "platform/fileprovider/error.h"

namespace orvel::fp {

DomainLock::DomainLock(const std::filesystem::path& lockFile)
    : fd_(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
    if (!fd_) throw Error::fromErrno(errno, FileAccess::writing);
    // Blocks until the lock is free, retrying only when a signal interrupts the wait.
    while (::flock(fd_.get(), LOCK_EX) != 0) {
        if (errno != EINTR) throw Error::fromErrno(errno, FileAccess::writing);
    }
}

// Closing the descriptor releases the lock.
DomainLock::~DomainLock() = default;

}  // namespace orvel::fp
