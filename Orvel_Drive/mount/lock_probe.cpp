/*
 * Tests for another process's flock by trying to take an exclusive one without waiting.
 */
#include "Orvel_Drive/mount/lock_probe.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace orvel::app {

bool isLockHeld(const std::filesystem::path& file) {
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return false;
    int result = 0;
    do {
        result = ::flock(descriptor, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    // Only EWOULDBLOCK counts as held; any other failure counts as free.
    const bool held = result != 0 && errno == EWOULDBLOCK;
    // Closing lets go of a lock taken here.
    ::close(descriptor);
    return held;
}

}  // namespace orvel::app
