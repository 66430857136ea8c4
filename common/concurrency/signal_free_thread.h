#pragma once

#include <functional>
#include <stop_token>
#include <thread>

namespace orvel {

// Starts `body` on a thread that takes none of the process's signals: a
// program that stops on SIGTERM (the mount) handles it on threads of its own
// choosing. The thread starts with every signal blocked, so none can reach it
// before it could block them itself.
[[nodiscard]] std::jthread startSignalFreeThread(std::function<void(std::stop_token)> body);

}  // namespace orvel
