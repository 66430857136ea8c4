#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "common/concurrency/wait_clock.h"

namespace orvel::test {

// Time for code that waits on a thread of its own: it moves only when the
// test moves it, and a pause ends once the test has moved the time to its
// end. Like the system clock's, a pause ends early with Cancelled when the
// pausing task is stopped. One thread pauses at a time.
class SteppedClock final : public WaitClock {
public:
    TimePoint now() const override;
    void pause(std::chrono::steady_clock::duration duration) const override;

    void advance(std::chrono::steady_clock::duration by);
    // The end of the pause now running, once one runs; none when no pause
    // began within `timeout` (a failing test, never a wait for time).
    [[nodiscard]] std::optional<TimePoint> pauseEnd(std::chrono::seconds timeout = std::chrono::seconds(10)) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable_any moved_;
    TimePoint now_{};
    mutable std::optional<TimePoint> pausedUntil_;
};

}  // namespace orvel::test
