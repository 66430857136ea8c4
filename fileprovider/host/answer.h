#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

namespace orvel::host {

// The one answer the program waits for, given on another thread: the first
// one counts. Once the waiter has stopped waiting (answered or out of time),
// later answers are refused, so their giver knows to clean up what it holds.
template <typename T>
class Answer {
public:
    // False when the answer is refused: one came before, or nobody waits any more.
    bool give(T value) {
        {
            std::lock_guard lock(mutex_);
            if (value_ || closed_) return false;
            value_ = std::move(value);
        }
        given_.notify_all();
        return true;
    }

    // Whether an answer came and nobody took it yet.
    [[nodiscard]] bool isGiven() const {
        std::lock_guard lock(mutex_);
        return value_.has_value();
    }

    // The answer, or none when `deadline` passes first. Waits once: afterwards
    // every answer is refused.
    [[nodiscard]] std::optional<T> wait(std::chrono::steady_clock::time_point deadline) {
        std::unique_lock lock(mutex_);
        given_.wait_until(lock, deadline, [this] { return value_.has_value(); });
        closed_ = true;
        return std::exchange(value_, std::nullopt);
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable given_;
    std::optional<T> value_;
    bool closed_ = false;
};

}  // namespace orvel::host
