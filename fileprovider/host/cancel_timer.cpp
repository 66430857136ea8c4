#include "fileprovider/host/cancel_timer.h"

#include "common/concurrency/signal_free_thread.h"

namespace orvel::host {

CancelTimer::CancelTimer(std::optional<std::chrono::milliseconds> after) {
    if (!after) return;
    if (after->count() == 0) {
        fired_ = true;
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + *after;
    // The signals that stop the mount go to the thread that serves it.
    thread_ = startSignalFreeThread([this, deadline](std::stop_token stop) { fireAt(deadline, std::move(stop)); });
}

CancelTimer::~CancelTimer() {
    thread_.request_stop();
    // The thread may be running a cancellation; it needs the members.
    if (thread_.joinable()) thread_.join();
}

void CancelTimer::fireAt(std::chrono::steady_clock::time_point deadline, std::stop_token stop) {
    std::function<void()> cancel;
    {
        std::unique_lock lock(mutex_);
        // Wakes early only for a stop: nothing else notifies.
        wake_.wait_until(lock, stop, deadline, [] { return false; });
        if (stop.stop_requested()) return;
        fired_ = true;
        cancel = std::move(cancel_);
        cancel_ = nullptr;
    }
    if (cancel) cancel();
}

void CancelTimer::arm(std::function<void()> cancel) {
    {
        std::lock_guard lock(mutex_);
        if (!fired_) {
            cancel_ = std::move(cancel);
            return;
        }
    }
    cancel();
}

void CancelTimer::disarm() {
    std::lock_guard lock(mutex_);
    cancel_ = nullptr;
}

void CancelTimer::fireNow() {
    std::function<void()> cancel;
    {
        std::lock_guard lock(mutex_);
        fired_ = true;
        cancel = std::move(cancel_);
        cancel_ = nullptr;
    }
    if (cancel) cancel();
}

bool CancelTimer::hasFired() const {
    std::lock_guard lock(mutex_);
    return fired_;
}

}  // namespace orvel::host
