#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

namespace orvel::host {

// The --cancel-after option: once the time has passed, the cancellation of
// whatever the command is waiting on at that moment (a progress to cancel, an
// enumerator to invalidate) runs once; any armed later runs at once. Without
// a time, nothing is ever cancelled.
class CancelTimer {
public:
    // Counts from construction.
    explicit CancelTimer(std::optional<std::chrono::milliseconds> after);
    ~CancelTimer();
    CancelTimer(const CancelTimer&) = delete;
    CancelTimer& operator=(const CancelTimer&) = delete;

    // `cancel` is what stops the call the command now waits on; it replaces
    // the one armed before. When the time has already passed it runs at once,
    // on the calling thread.
    void arm(std::function<void()> cancel);
    // The call answered: nothing is to be cancelled now.
    void disarm();
    // Fires now, whatever the time (the program is stopping): the armed
    // cancellation runs on the calling thread, any armed later at once.
    void fireNow();
    [[nodiscard]] bool hasFired() const;

private:
    void fireAt(std::chrono::steady_clock::time_point deadline, std::stop_token stop);

    mutable std::mutex mutex_;
    std::condition_variable_any wake_;
    std::function<void()> cancel_;
    bool fired_ = false;
    // Last: stopped and joined before the members above go.
    std::jthread thread_;
};

}  // namespace orvel::host
