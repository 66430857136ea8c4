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
    [[nodiscard]] bool hasFired() const;
    // Fires now instead of at the time (or without one): for a caller that
    // stops while a call may be waiting.
    void fireNow();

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
