/*
 * A test-driven clock: pause records its end and sleeps until advance carries now_ there, and
 * pauseEnd lets the test wait for that record before advancing.
 */
#include "tests/support/stepped_clock.h"

#include "common/concurrency/cancellation.h"

namespace orvel::test {

WaitClock::TimePoint SteppedClock::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

void SteppedClock::pause(std::chrono::steady_clock::duration duration) const {
    std::unique_lock lock(mutex_);
    const TimePoint end = now_ + duration;
    pausedUntil_ = end;
    // Wakes a test blocked in pauseEnd so it can read the end just set.
    moved_.notify_all();
    // A false result means the stop token fired before the time arrived.
    const bool ended = moved_.wait(lock, currentStopToken(), [&] { return now_ >= end; });
    pausedUntil_.reset();
    if (!ended) throw Cancelled();
}

void SteppedClock::advance(std::chrono::steady_clock::duration by) {
    {
        std::lock_guard lock(mutex_);
        now_ += by;
    }
    moved_.notify_all();
}

std::optional<WaitClock::TimePoint> SteppedClock::pauseEnd(std::chrono::seconds timeout) const {
    std::unique_lock lock(mutex_);
    moved_.wait_for(lock, timeout, [&] { return pausedUntil_.has_value(); });
    return pausedUntil_;
}

}  // namespace orvel::test
