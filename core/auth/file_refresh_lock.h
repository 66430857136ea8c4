#pragma once

#include <filesystem>
#include <memory>

#include "common/concurrency/wait_clock.h"
#include "core/auth/refresh_lock.h"

namespace orvel {

// The refresh lock of both programs: an exclusive flock on a shared, empty
// file that is created on first use and never written or deleted. Each call
// opens the file anew, so two calls in one process exclude each other just as
// calls in the two programs do; a dead holder's lock goes with its process.
class FileRefreshLock final : public RefreshLock {
public:
    // How often a held lock is tried again.
    static constexpr std::chrono::milliseconds pollInterval{50};

    // Creates the folder holding `path` (mode 0700) when it is missing; a
    // failure here shows up as an open failure of the first call.
    explicit FileRefreshLock(std::filesystem::path path, std::shared_ptr<const WaitClock> clock = WaitClock::system());

    [[nodiscard]] const std::filesystem::path& path() const noexcept { return path_; }

    // Throws DriveError::transport with "lock file: errno N" when the file
    // cannot be opened and "token refresh lock timed out" when an attempt
    // after the deadline fails; throws Cancelled when the current task is
    // cancelled while waiting. The first attempt is made at once, so a free
    // lock is taken even with a time-out of zero.
    void runLocked(Seconds timeout, const std::function<void()>& body) override;

private:
    std::filesystem::path path_;
    std::shared_ptr<const WaitClock> clock_;
};

}  // namespace orvel
