#include "core/auth/file_refresh_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <string>

#include "common/files/private_folder.h"
#include "common/files/unique_fd.h"
#include "core/errors/drive_error.h"

namespace orvel {
namespace {

// A time-out no caller means literally; keeps the deadline arithmetic finite.
constexpr double longestTimeoutSeconds = 365.0 * 24 * 3600;

std::chrono::steady_clock::duration boundedTimeout(RefreshLock::Seconds timeout) {
    double seconds = timeout.count();
    if (!(seconds > 0)) seconds = 0;  // negative and NaN
    if (seconds > longestTimeoutSeconds) seconds = longestTimeoutSeconds;
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(RefreshLock::Seconds(seconds));
}

// Holds the exclusive lock of an open lock file until destroyed.
class HeldLock {
public:
    explicit HeldLock(int fd) : fd_(fd) {}
    ~HeldLock() { ::flock(fd_, LOCK_UN); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

private:
    int fd_;
};

}  // namespace

FileRefreshLock::FileRefreshLock(std::filesystem::path path, std::shared_ptr<const WaitClock> clock)
    : path_(std::move(path)), clock_(std::move(clock)) {
    try {
        createPrivateFolders(path_.parent_path());
    } catch (const std::system_error&) {
        // Reported by the first call, which cannot open the file.
    }
}

void FileRefreshLock::runLocked(Seconds timeout, const std::function<void()>& body) {
    UniqueFd file(::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!file) throw DriveError::transport("lock file: errno " + std::to_string(errno));

    const auto deadline = clock_->now() + boundedTimeout(timeout);
    while (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
        if (clock_->now() > deadline) throw DriveError::transport("token refresh lock timed out");
        clock_->pause(pollInterval);
    }
    HeldLock held(file.get());
    body();
}

}  // namespace orvel
