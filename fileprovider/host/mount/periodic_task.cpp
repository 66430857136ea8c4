#include "fileprovider/host/mount/periodic_task.h"

#include "common/concurrency/signal_free_thread.h"

namespace orvel::host {

PeriodicTask::PeriodicTask(std::chrono::steady_clock::duration interval, std::function<void()> step)
    : interval_(interval), step_(std::move(step)) {
    // The signals that stop the mount go to the thread that serves it.
    thread_ = startSignalFreeThread([this](std::stop_token) {
        std::unique_lock lock(mutex_);
        while (!wake_.wait_for(lock, interval_, [this] { return stopping_; })) {
            lock.unlock();
            step_();
            lock.lock();
        }
    });
}

PeriodicTask::~PeriodicTask() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

}  // namespace orvel::host
