/*
 * Supplies the real steady clock, whose pause waits on a condition variable that only the current
 * task's stop token can wake.
 */
#include "common/concurrency/wait_clock.h"

#include <condition_variable>
#include <mutex>

#include "common/concurrency/cancellation.h"

namespace orvel {
namespace {

class SteadyWaitClock final : public WaitClock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }

    void pause(std::chrono::steady_clock::duration duration) const override {
        std::stop_token token = currentStopToken();
        std::mutex mutex;
        std::condition_variable_any wakeUp;
        std::unique_lock lock(mutex);
        // Nothing else notifies: the wait ends on time-out or on a stop request.
        wakeUp.wait_for(lock, token, duration, [] { return false; });
        if (token.stop_requested()) throw Cancelled();
    }
};

}  // namespace

std::shared_ptr<const WaitClock> WaitClock::system() {
    // One shared instance, built thread-safely on the first call and handed out to every caller.
    static const auto clock = std::make_shared<const SteadyWaitClock>();
    return clock;
}

}  // namespace orvel
