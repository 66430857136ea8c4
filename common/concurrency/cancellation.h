#pragma once

#include <exception>
#include <stop_token>

namespace orvel {

// Thrown when the task that asked for work was cancelled. It is never turned
// into a transport or service error: a cancelled request is not "offline".
class Cancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

// The stop token of the task running on this thread, in the way a structured
// task's cancellation reaches every await inside it. Blocking operations
// (HTTP requests, lock waits) read it so that callers need not pass it down.
[[nodiscard]] std::stop_token currentStopToken() noexcept;

// Throws `Cancelled` when the current task has been asked to stop.
void checkCancellation();

// Makes `token` the current task's stop token on this thread for the scope's
// lifetime, restoring the previous one afterwards.
class CancellationScope {
public:
    explicit CancellationScope(std::stop_token token) noexcept;
    ~CancellationScope();
    CancellationScope(const CancellationScope&) = delete;
    CancellationScope& operator=(const CancellationScope&) = delete;

private:
    std::stop_token previous_;
};

}  // namespace orvel
