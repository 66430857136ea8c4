#pragma once

#include <chrono>
#include <memory>

namespace orvel {

// Time and pauses of polling loops. The system clock is steady and its pause
// ends early when the current task is cancelled; tests substitute a clock
// whose pauses only move its time forward.
class WaitClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~WaitClock() = default;
    [[nodiscard]] virtual TimePoint now() const = 0;
    // Waits for `duration`. Throws `Cancelled` when the current task's stop
    // token is stopped before or during the wait.
    virtual void pause(std::chrono::steady_clock::duration duration) const = 0;

    [[nodiscard]] static std::shared_ptr<const WaitClock> system();
};

}  // namespace orvel
