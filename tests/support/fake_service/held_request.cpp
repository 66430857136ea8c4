/*
 * Parks a server thread in hold() until the test calls release(), and signals its arrival so
 * waitUntilHeld() can return; one mutex and condition variable guard both flags.
 */
#include "tests/support/fake_service/held_request.h"

namespace orvel::fake {

bool HeldRequest::waitUntilHeld(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // False when the timeout passes before any hold() call; true at once if hold() already ran.
    return changed_.wait_for(lock, timeout, [this] { return arrived_; });
}

void HeldRequest::release() {
    {
        std::lock_guard lock(mutex_);
        released_ = true;
    }
    changed_.notify_all();
}

void HeldRequest::hold() {
    std::unique_lock lock(mutex_);
    arrived_ = true;
    changed_.notify_all();
    // A release() made before the hold makes this return immediately.
    changed_.wait(lock, [this] { return released_; });
}

}  // namespace orvel::fake
