/*
 * Runs each spawned body on a thread of its own, under a stop token that a TaskHandle can trigger.
 * Threads are kept in running_, and a shared Activity counts those still running. spawn first
 * joins the threads already finished, counts the new task, then starts it. The thread clears its
 * count under the mutex and wakes waitIdle when the count reaches zero. Finished threads are
 * joined lazily by the next spawn or a successful waitIdle. The destructor stops and joins
 * whatever remains.
 */
#include "platform/fileprovider/executor.h"

#include <atomic>

#include "common/concurrency/cancellation.h"

namespace orvel::fp {

// cancel triggers `stop`, and CancellationScope makes its token current inside the body.
// `finished` is set under the Activity mutex once the body has returned, and reapFinished reads
// it.
struct TaskHandle::State {
    std::stop_source stop;
    std::atomic<bool> finished{false};
};

void TaskHandle::cancel() const noexcept {
    if (state_) state_->stop.request_stop();
}

// A default handle has no state and therefore always counts as finished.
bool TaskHandle::isFinished() const noexcept { return !state_ || state_->finished.load(); }

Executor::~Executor() {
    // The list is taken out under the lock and joined without it: each finishing thread needs the
    // mutex for its last step, so joining while holding it would never end.
    std::list<Running> running;
    {
        std::lock_guard lock(activity_->mutex);
        running.swap(running_);
    }
    // Stops are requested for every task before any join, so the tasks wind down together rather
    // than one after another.
    for (Running& task : running) task.state->stop.request_stop();
    for (Running& task : running) {
        // A task that ends up destroying its own executor cannot wait for itself.
        if (task.thread.get_id() == std::this_thread::get_id()) {
            task.thread.detach();
        } else {
            task.thread.join();
        }
    }
}

TaskHandle Executor::spawn(std::function<void()> body) {
    auto state = std::make_shared<TaskHandle::State>();
    std::unique_lock lock(activity_->mutex);
    reapFinished(lock);
    ++activity_->active;
    // The entry is recorded and its thread assigned while the lock is still held. The new thread's
    // final lock_guard therefore waits until spawn has released it, and reapFinished never sees an
    // entry without its thread.
    running_.push_back(Running{std::thread(), state});
    running_.back().thread = std::thread([activity = activity_, state, body = std::move(body)] {
        {
            // The scope closes before the lock below, so the stop token stops being current before
            // the task counts as finished.
            CancellationScope scope(state->stop.get_token());
            try {
                body();
            } catch (...) {
                // Bodies report their own failures; nothing may escape a thread.
            }
        }
        // The finished flag and the count change under the same mutex that reapFinished and
        // waitIdle hold, so they see the two change together.
        std::lock_guard done(activity->mutex);
        state->finished = true;
        if (--activity->active == 0) activity->idle.notify_all();
    });
    return TaskHandle(state);
}

bool Executor::waitIdle(std::chrono::milliseconds timeout) {
    std::unique_lock lock(activity_->mutex);
    // The predicate covers spurious wake-ups, and on success the finished threads are joined
    // before returning.
    const bool idle = activity_->idle.wait_for(lock, timeout, [this] { return activity_->active == 0; });
    if (idle) reapFinished(lock);
    return idle;
}

void Executor::reapFinished(std::unique_lock<std::mutex>& lock) {
    std::list<Running> finished;
    for (auto it = running_.begin(); it != running_.end();) {
        // The next iterator is taken first because, after splice, `it` belongs to `finished`, and
        // advancing it would walk that list instead.
        auto next = std::next(it);
        if (it->state->finished) finished.splice(finished.end(), running_, it);
        it = next;
    }
    // A finished thread may still be on its way out after its last lock.
    lock.unlock();
    for (Running& task : finished) task.thread.join();
    lock.lock();
}

}  // namespace orvel::fp
