#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace orvel::host {

// Runs `step` on a thread of its own every `interval` until destroyed; the
// destructor wakes the thread, lets a running step finish and joins it.
class PeriodicTask {
public:
    PeriodicTask(std::chrono::steady_clock::duration interval, std::function<void()> step);
    ~PeriodicTask();
    PeriodicTask(const PeriodicTask&) = delete;
    PeriodicTask& operator=(const PeriodicTask&) = delete;

private:
    std::chrono::steady_clock::duration interval_;
    std::function<void()> step_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::jthread thread_;
};

}  // namespace orvel::host
