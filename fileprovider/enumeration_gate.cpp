#include "fileprovider/enumeration_gate.h"

namespace orvel {

void EnumerationGate::start(fp::Executor& executor, std::function<void()> body) {
    // Under the lock, so that an `invalidate` racing with the start cancels this task.
    std::lock_guard lock(mutex_);
    if (invalidated_) return;
    task_ = executor.spawn(std::move(body));
}

void EnumerationGate::invalidate() {
    fp::TaskHandle task;
    {
        std::lock_guard lock(mutex_);
        invalidated_ = true;
        task = std::exchange(task_, fp::TaskHandle());
    }
    task.cancel();
}

}  // namespace orvel
