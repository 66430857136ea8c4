/*
 * Implements the latch's checks. callStarted and callReturned bracket the system's call. answer
 * and finalAnswer report anything that arrives after a stop or after the final answer. The first
 * final answer records whether it came inside the call on the calling thread, then fulfils the
 * promise that waitForFinal waits on. Every member except waitForFinal takes mutex_.
 */
#include "tests/support/fileprovider/answer_latch.h"

#include <string>

namespace orvel::test {

void AnswerLatch::callStarted() {
    std::lock_guard lock(mutex_);
    caller_ = std::this_thread::get_id();
    inCall_ = true;
}

void AnswerLatch::callReturned() {
    std::lock_guard lock(mutex_);
    inCall_ = false;
}

void AnswerLatch::stopListening() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
}

// The caller holds mutex_. Each breach is reported with ADD_FAILURE, so the test carries on and
// fails at its end.
void AnswerLatch::checkListening(std::string_view what) {
    if (stopped_) {
        ++afterStop_;
        ADD_FAILURE() << std::string(what) << " after the system stopped listening";
    }
    if (finals_ > 0) ADD_FAILURE() << std::string(what) << " after the final answer";
}

void AnswerLatch::answer(std::string_view what) {
    std::lock_guard lock(mutex_);
    checkListening(what);
}

void AnswerLatch::finalAnswer(std::string_view what) {
    std::lock_guard lock(mutex_);
    checkListening(what);
    // A second final answer has been reported above and stops here, because setting the promise
    // twice would throw.
    if (++finals_ > 1) return;
    // True only while the call is still running and on the thread that started it.
    finalAtOnce_ = inCall_ && caller_ == std::this_thread::get_id();
    final_.set_value();
}

::testing::AssertionResult AnswerLatch::waitForFinal(std::chrono::milliseconds timeout) const {
    if (finalArrived_.wait_for(timeout) == std::future_status::ready) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no final answer within " << timeout.count() << " ms";
}

std::size_t AnswerLatch::finalCount() const {
    std::lock_guard lock(mutex_);
    return finals_;
}

std::optional<bool> AnswerLatch::finalAtOnce() const {
    std::lock_guard lock(mutex_);
    return finalAtOnce_;
}

std::size_t AnswerLatch::answersAfterStop() const {
    std::lock_guard lock(mutex_);
    return afterStop_;
}

}  // namespace orvel::test
