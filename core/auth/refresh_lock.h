#pragma once

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace orvel {

// Keeps the token refreshes of the two programs from running at the same time.
class RefreshLock {
public:
    virtual ~RefreshLock() = default;

    // Runs `body` while holding the lock, waiting at most `timeout` seconds for
    // it, and returns the body's result; the body's failure passes unchanged.
    template <typename Body>
    std::invoke_result_t<Body&> withLock(double timeout, Body&& body) {
        using Result = std::invoke_result_t<Body&>;
        if constexpr (std::is_void_v<Result>) {
            runLocked(timeout, body);
        } else {
            std::optional<Result> result;
            runLocked(timeout, [&] { result.emplace(body()); });
            return std::move(*result);
        }
    }

protected:
    // Implementations run `body` once under the lock, or throw without running it.
    virtual void runLocked(double timeout, const std::function<void()>& body) = 0;
};

}  // namespace orvel
