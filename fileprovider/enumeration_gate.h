#pragma once

#include <functional>
#include <mutex>
#include <utility>

#include "platform/fileprovider/executor.h"

namespace orvel {

// Runs an enumerator's tasks and lets them reach their observers only until
// the enumerator is invalidated. Every observer call goes through `deliver`,
// which makes it under the lock that `invalidate` takes, so once `invalidate`
// has returned no observer hears anything more, not even from a task that was
// already past its last point of cancellation. The lock is recursive: an
// observer may call back into its enumerator from inside a call (invalidate
// it, or ask for the next changes at once). Shared with the running tasks, so
// a task may outlive its enumerator.
class EnumerationGate {
public:
    // Starts `body` on `executor` as the current task, replacing the one before
    // (which runs on, uncancelled); once invalidated, starts nothing.
    void start(fp::Executor& executor, std::function<void()> body);

    // Makes one observer call unless the enumerator is invalidated; true when it was made.
    template <typename Call>
    bool deliver(Call&& call) {
        std::lock_guard lock(mutex_);
        if (invalidated_) return false;
        std::forward<Call>(call)();
        return true;
    }

    // Cancels the current task; waits for an observer call in progress on another thread.
    void invalidate();

private:
    std::recursive_mutex mutex_;
    bool invalidated_ = false;
    fp::TaskHandle task_;
};

}  // namespace orvel
