#pragma once

#include <chrono>
#include <cstddef>
#include <future>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

namespace orvel::test {

// What the system checks of the answers to one of its calls (an enumeration,
// an operation with a completion): exactly one final answer, whether it came
// on the calling thread before the call returned ("at once"), and silence
// once the system stopped listening. A second final answer, an answer after
// the final one and an answer after `stopListening` fail the running test
// where they happen. Thread-safe.
class AnswerLatch {
public:
    static constexpr std::chrono::seconds defaultTimeout{10};

    AnswerLatch() = default;
    AnswerLatch(const AnswerLatch&) = delete;
    AnswerLatch& operator=(const AnswerLatch&) = delete;

    // The system's call starts on this thread; it has returned.
    void callStarted();
    void callReturned();
    // The system no longer listens (it invalidated the enumerator).
    void stopListening();

    // One answer; `what` names it in failure messages.
    void answer(std::string_view what);
    // The final answer.
    void finalAnswer(std::string_view what);

    // Waits for the final answer; a failure when `timeout` passes first.
    [[nodiscard]] ::testing::AssertionResult waitForFinal(std::chrono::milliseconds timeout = defaultTimeout) const;

    [[nodiscard]] std::size_t finalCount() const;
    // Whether the final answer came on the calling thread before the call
    // returned; none while there is no final answer.
    [[nodiscard]] std::optional<bool> finalAtOnce() const;
    [[nodiscard]] std::size_t answersAfterStop() const;

private:
    // Requires `mutex_`.
    void checkListening(std::string_view what);

    mutable std::mutex mutex_;
    std::thread::id caller_;
    bool inCall_ = false;
    bool stopped_ = false;
    std::size_t finals_ = 0;
    std::size_t afterStop_ = 0;
    std::optional<bool> finalAtOnce_;
    std::promise<void> final_;
    std::shared_future<void> finalArrived_ = final_.get_future().share();
};

}  // namespace orvel::test
