#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace orvel {

// Keeps token refreshes of the application and the extension from running at
// the same time, so the second one re-reads the tokens the first has stored.
class RefreshLock {
public:
    using Seconds = std::chrono::duration<double>;

    virtual ~RefreshLock() = default;

    // Runs `body` while holding the lock, waiting at most `timeout` for it,
    // and returns the body's result. A failure of the body reaches the caller
    // unchanged after the lock has been released.
    template <typename Body>
    std::invoke_result_t<Body&> withLock(Seconds timeout, Body&& body) {
        using Result = std::invoke_result_t<Body&>;
        if constexpr (std::is_void_v<Result>) {
            runLocked(timeout, [&] { body(); });
        } else {
            std::optional<Result> result;
            runLocked(timeout, [&] { result.emplace(body()); });
            return std::move(*result);
        }
    }

    // What `withLock` runs on; implementations take the lock, call `body`
    // once and release the lock on every exit.
    virtual void runLocked(Seconds timeout, const std::function<void()>& body) = 0;
};

}  // namespace orvel
