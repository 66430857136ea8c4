#pragma once

#include <atomic>
#include <functional>
#include <mutex>

#include "core/auth/refresh_lock.h"

namespace orvel::test {

// An in-process refresh lock that counts its uses. `beforeBody` runs once
// the lock is held, standing for what the other program did meanwhile.
class MemoryRefreshLock final : public RefreshLock {
public:
    std::function<void()> beforeBody;

    int uses() const noexcept { return uses_.load(); }
    double lastTimeout() const noexcept { return lastTimeout_.load(); }

    void runLocked(Seconds timeout, const std::function<void()>& body) override {
        std::lock_guard guard(mutex_);
        ++uses_;
        lastTimeout_ = timeout.count();
        if (beforeBody) beforeBody();
        body();
    }

private:
    std::mutex mutex_;
    std::atomic<int> uses_{0};
    std::atomic<double> lastTimeout_{0};
};

}  // namespace orvel::test
