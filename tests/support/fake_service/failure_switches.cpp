/*
 * Keeps an ordered list of switches under one mutex: each setter appends one, take hands the first
 * switch whose prefix matches the path to the server and counts it down, and stop wakes waiting
 * delays and releases held requests. Hold switches cover exactly one request, and their handles
 * are also kept in held_ so that stop can release them.
 */
#include "tests/support/fake_service/failure_switches.h"

namespace orvel::fake {

void FailureSwitches::failNext(int count, int status, std::string body, std::string pathPrefix) {
    add(count, std::move(pathPrefix), {Misbehaviour::Kind::fail, status, std::move(body), {}, {}});
}

void FailureSwitches::delayNext(int count, std::chrono::milliseconds delay, std::string pathPrefix) {
    add(count, std::move(pathPrefix), {Misbehaviour::Kind::delay, 0, {}, delay, {}});
}

std::shared_ptr<HeldRequest> FailureSwitches::holdNext(std::string pathPrefix) {
    return addHeld(std::move(pathPrefix), Misbehaviour::Kind::hold);
}

std::shared_ptr<HeldRequest> FailureSwitches::holdAnswerNext(std::string pathPrefix) {
    return addHeld(std::move(pathPrefix), Misbehaviour::Kind::holdAnswer);
}

std::shared_ptr<HeldRequest> FailureSwitches::addHeld(std::string pathPrefix, Misbehaviour::Kind kind) {
    auto held = std::make_shared<HeldRequest>();
    {
        std::lock_guard lock(mutex_);
        held_.push_back(held);
        // If the service is already stopping, the handle is released at once, so a request that
        // takes it is not left waiting.
        if (stopping_) held->release();
    }
    // add is called after the lock is dropped because add locks the same non-recursive mutex.
    add(1, std::move(pathPrefix), {kind, 0, {}, {}, held});
    return held;
}

void FailureSwitches::answerNotJSONNext(int count, std::string pathPrefix, int status) {
    add(count, std::move(pathPrefix), {Misbehaviour::Kind::notJSON, status, {}, {}, {}});
}

void FailureSwitches::dropConnectionNext(int count, std::string pathPrefix) {
    add(count, std::move(pathPrefix), {Misbehaviour::Kind::dropConnection, 0, {}, {}, {}});
}

void FailureSwitches::clear() {
    std::lock_guard lock(mutex_);
    // Handles already given out stay in held_, so stop still releases them.
    switches_.clear();
}

std::optional<Misbehaviour> FailureSwitches::take(std::string_view path) {
    std::lock_guard lock(mutex_);
    for (auto it = switches_.begin(); it != switches_.end(); ++it) {
        // An empty prefix matches every path.
        if (!path.starts_with(it->pathPrefix)) continue;
        Misbehaviour misbehaviour = it->misbehaviour;
        // always never counts down. A count of 2 survives the first take with 1 and is erased on
        // the second; returning right after the erase keeps the invalidated iterator from being
        // used.
        if (it->remaining != always && --it->remaining == 0) switches_.erase(it);
        return misbehaviour;
    }
    return std::nullopt;
}

void FailureSwitches::wait(std::chrono::milliseconds delay) {
    std::unique_lock lock(mutex_);
    // The predicate makes stop cut the wait short and guards against spurious wakeups.
    stopped_.wait_for(lock, delay, [this] { return stopping_; });
}

void FailureSwitches::stop() {
    std::vector<std::shared_ptr<HeldRequest>> held;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // The handles are taken out under the lock and released after it is dropped. stopping_
        // stays set, so later holds are released at once.
        held.swap(held_);
    }
    stopped_.notify_all();
    for (const auto& request : held) request->release();
}

void FailureSwitches::add(int count, std::string pathPrefix, Misbehaviour misbehaviour) {
    // A count of zero or less adds nothing.
    if (count <= 0) return;
    std::lock_guard lock(mutex_);
    switches_.push_back({count, std::move(pathPrefix), std::move(misbehaviour)});
}

}  // namespace orvel::fake
