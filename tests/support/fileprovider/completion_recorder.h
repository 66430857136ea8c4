#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "tests/support/fileprovider/answer_latch.h"

// Tests: tests/fileprovider/test_host_test.cpp.
namespace orvel::test {

// Records the answers of a completion handler the way the system receives
// them: every call with its arguments, whether the first came at once (on the
// calling thread before the call returned), and a wait with a time-out. A
// second call fails the running test. Copies share the record.
//
//     CompletionRecorder<std::shared_ptr<const fp::Item>, std::optional<fp::Error>> answer;
//     auto progress = answer.call([&](auto completion) { return extension.item(id, completion); });
//     ASSERT_TRUE(answer.waitForAnswer());
template <typename... Args>
class CompletionRecorder {
public:
    using Arguments = std::tuple<std::decay_t<Args>...>;
    using Handler = std::function<void(Args...)>;

    // A completion handler that records into this recorder; every copy does.
    [[nodiscard]] Handler handler() const {
        return [state = state_](Args... args) {
            {
                std::lock_guard lock(state->mutex);
                state->answers.emplace_back(std::move(args)...);
            }
            state->latch.finalAnswer("completion");
        };
    }

    // Makes the system's call, handing it `handler()`, and notes when it
    // returns; returns what the call returns.
    template <typename Call>
    decltype(auto) call(Call&& makeCall) const {
        struct Returned {
            AnswerLatch& latch;
            ~Returned() { latch.callReturned(); }
        };
        state_->latch.callStarted();
        Returned returned{state_->latch};
        return std::forward<Call>(makeCall)(handler());
    }

    [[nodiscard]] ::testing::AssertionResult waitForAnswer(
        std::chrono::milliseconds timeout = AnswerLatch::defaultTimeout) const {
        return state_->latch.waitForFinal(timeout);
    }

    [[nodiscard]] std::size_t count() const {
        std::lock_guard lock(state_->mutex);
        return state_->answers.size();
    }
    // Whether the first answer came before the call returned; none while there is none.
    [[nodiscard]] std::optional<bool> answeredAtOnce() const { return state_->latch.finalAtOnce(); }
    // The arguments of the first answer; none while there is none.
    [[nodiscard]] std::optional<Arguments> answer() const {
        std::lock_guard lock(state_->mutex);
        if (state_->answers.empty()) return std::nullopt;
        return state_->answers.front();
    }
    [[nodiscard]] std::vector<Arguments> answers() const {
        std::lock_guard lock(state_->mutex);
        return state_->answers;
    }

private:
    struct State {
        std::mutex mutex;
        std::vector<Arguments> answers;
        AnswerLatch latch;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace orvel::test
