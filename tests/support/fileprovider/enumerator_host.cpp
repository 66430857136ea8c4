/*
 * Drives an enumerator the way the system does. Each enumeration makes a fresh observer, registers
 * a callback that stops that observer's latch, and runs the enumerator's call between the latch's
 * start and return marks. invalidate calls the enumerator first and stops the observers after, so
 * answers sent during invalidate still pass but any later ones fail the test.
 */
#include "tests/support/fileprovider/enumerator_host.h"

#include <utility>

namespace orvel::test {

EnumeratorHost::EnumeratorHost(std::shared_ptr<fp::Enumerator> enumerator) : enumerator_(std::move(enumerator)) {}

std::shared_ptr<RecordingEnumerationObserver> EnumeratorHost::enumerateItems(fp::PageData startPage) {
    auto observer = std::make_shared<RecordingEnumerationObserver>();
    {
        std::lock_guard lock(mutex_);
        // The callback holds the observer alive, so stopping it works even after the test has
        // dropped its own pointer.
        stopListening_.push_back([observer] { observer->latch().stopListening(); });
    }
    // The lambda runs before during returns, so capturing by reference and moving startPage out is
    // fine.
    during(observer->latch(), [&] { enumerator_->enumerateItems(observer, std::move(startPage)); });
    return observer;
}

std::shared_ptr<RecordingChangeObserver> EnumeratorHost::enumerateChanges(fp::SyncAnchorData anchor) {
    auto observer = std::make_shared<RecordingChangeObserver>();
    {
        std::lock_guard lock(mutex_);
        stopListening_.push_back([observer] { observer->latch().stopListening(); });
    }
    during(observer->latch(), [&] { enumerator_->enumerateChanges(observer, std::move(anchor)); });
    return observer;
}

EnumeratorHost::AnchorAnswer EnumeratorHost::currentSyncAnchor() {
    AnchorAnswer answer;
    // The returned recorder shares its state with the handler the enumerator keeps, so answers
    // that arrive later still reach it.
    answer.call([&](AnchorAnswer::Handler completion) { enumerator_->currentSyncAnchor(std::move(completion)); });
    return answer;
}

void EnumeratorHost::invalidate() {
    enumerator_->invalidate();
    std::vector<std::function<void()>> stops;
    {
        std::lock_guard lock(mutex_);
        // Copied so the callbacks run without holding mutex_ while each one takes its latch's
        // lock.
        stops = stopListening_;
    }
    for (const auto& stop : stops) stop();
}

}  // namespace orvel::test
