#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace orvel::fake {

// One request the service holds after it arrived, until the test lets it go
// (or the service stops): the test waits for the arrival, acts while the
// client waits for its answer, then releases it. Thread-safe.
class HeldRequest {
public:
    // Whether the request arrived within `timeout`.
    [[nodiscard]] bool waitUntilHeld(std::chrono::milliseconds timeout);
    // Lets the request be served normally; harmless when repeated.
    void release();

    // For the server: marks the arrival and waits for the release.
    void hold();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool arrived_ = false;
    bool released_ = false;
};

}  // namespace orvel::fake
