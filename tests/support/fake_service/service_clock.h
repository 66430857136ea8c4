#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace orvel::fake {

// The fake service's notion of "now": the wall clock plus an offset that tests
// move forward to expire tokens and codes without waiting.
class ServiceClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    TimePoint now() const { return std::chrono::system_clock::now() + std::chrono::milliseconds(offsetMs_.load()); }

    std::int64_t nowMs() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(now().time_since_epoch()).count();
    }

    void advance(std::chrono::milliseconds by) { offsetMs_ += by.count(); }

private:
    std::atomic<std::int64_t> offsetMs_{0};
};

}  // namespace orvel::fake
