#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvel::test {

// What a finished program printed and how it ended.
struct ProcessResult {
    int exitCode = -1;  // -1 when a signal ended it
    std::string out;
    std::string err;
};

// Runs `program` with `arguments` in this process's environment (stdin is
// /dev/null, no descriptor but the output pipes is passed on), gathers both
// outputs and waits for it to end. Throws std::system_error when it cannot
// be started.
[[nodiscard]] ProcessResult runProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments);

// The same program run in the background, so that a test can see where it
// waits while it runs. Killed (and reaped) if the test leaves before it ends.
class BackgroundProcess {
public:
    BackgroundProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments);
    ~BackgroundProcess();
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;

    // Whether it has ended (left for finish() to reap).
    [[nodiscard]] bool ended() const;
    // Whether it sleeps inside system call `number` (the kernel shows the
    // number only while the call is blocked).
    [[nodiscard]] bool blockedIn(long number) const;
    // What it printed and how it ended, once it ends; killed at `deadline`
    // when given (exit code -1 then), so that a hung program fails the test
    // instead of outlasting it.
    [[nodiscard]] ProcessResult finish(std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);

private:
    pid_t child_ = -1;
    int out_ = -1;
    int err_ = -1;
};

}  // namespace orvel::test
