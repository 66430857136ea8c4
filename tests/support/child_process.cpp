/*
 * Starts a program with its stdout and stderr on close-on-exec pipes, then reads both until they
 * close and reaps the child. runProcess is construction followed at once by finish(), while a
 * BackgroundProcess lets a test call ended() and blockedIn() between the two. child_ and the two
 * read ends are the shared state: finish() sets child_ to -1 once it has reaped the child, so the
 * destructor neither kills nor waits again, and the destructor closes both read ends.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <system_error>

// Handed to posix_spawn so the child inherits this process's environment.
extern char** environ;

namespace orvel::test {
namespace {

[[noreturn]] void fail(int error, const char* what) { throw std::system_error(error, std::generic_category(), what); }

// Destroys the file actions on every way out of the constructor, the throw after a failed spawn
// included.
struct SpawnActions {
    posix_spawn_file_actions_t actions;
    SpawnActions() { posix_spawn_file_actions_init(&actions); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
};

// Resetting to -1 lets a later call, such as the destructor's, skip a descriptor already closed.
void closeQuietly(int& descriptor) {
    if (descriptor >= 0) ::close(descriptor);
    descriptor = -1;
}

}  // namespace

ProcessResult runProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
    return BackgroundProcess(program, arguments).finish();
}

BackgroundProcess::BackgroundProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
    int out[2];
    int err[2];
    // With O_CLOEXEC the pipe ends reach the child only where dup2 places them on 1 and 2, because
    // dup2 clears the flag on the new descriptor.
    if (::pipe2(out, O_CLOEXEC) != 0) fail(errno, "pipe2");
    if (::pipe2(err, O_CLOEXEC) != 0) {
        // errno is saved first because the close calls below may overwrite it.
        const int error = errno;
        ::close(out[0]);
        ::close(out[1]);
        fail(error, "pipe2");
    }
    // Only the read ends are kept; closing the write ends after the spawn lets read() return
    // end-of-file once the child's copies close.
    out_ = out[0];
    err_ = err[0];
    SpawnActions spawn;
    posix_spawn_file_actions_addopen(&spawn.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&spawn.actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&spawn.actions, err[1], STDERR_FILENO);
    // The test's own sockets (the fake service's) stay with the test.
    posix_spawn_file_actions_addclosefrom_np(&spawn.actions, STDERR_FILENO + 1);

    std::vector<std::string> words{program.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    // posix_spawn returns its error number instead of setting errno, so that number goes to fail()
    // as it is.
    const int error = ::posix_spawn(&child_, program.c_str(), &spawn.actions, nullptr, argv.data(), environ);
    ::close(out[1]);
    ::close(err[1]);
    // A constructor that throws gets no destructor call, so the read ends are closed here.
    if (error != 0) {
        closeQuietly(out_);
        closeQuietly(err_);
        fail(error, "posix_spawn");
    }
}

BackgroundProcess::~BackgroundProcess() {
    // child_ is positive only between a successful spawn and finish(); waitpid is retried on EINTR
    // so the killed child is reaped.
    if (child_ > 0) {
        ::kill(child_, SIGKILL);
        while (::waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    closeQuietly(out_);
    closeQuietly(err_);
}

bool BackgroundProcess::ended() const {
    siginfo_t info{};
    // WNOWAIT leaves the child waitable for finish(). With WNOHANG a live child still returns 0,
    // but si_pid stays 0, hence the pid check.
    return ::waitid(P_PID, static_cast<id_t>(child_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == child_;
}

bool BackgroundProcess::blockedIn(long number) const {
    std::ifstream in("/proc/" + std::to_string(child_) + "/syscall");
    long current = -1;
    // When the first field is not a number, or the file cannot be opened, the extraction fails and
    // the result is false.
    return static_cast<bool>(in >> current) && current == number;
}

ProcessResult BackgroundProcess::finish(std::optional<std::chrono::steady_clock::time_point> deadline) {
    ProcessResult result;
    bool killed = false;
    // Both pipes are read until each reaches its end.
    std::array<pollfd, 2> watched{pollfd{out_, POLLIN, 0}, pollfd{err_, POLLIN, 0}};
    std::array<std::string*, 2> targets{&result.out, &result.err};
    std::array<char, 65536> buffer{};
    int open = 2;
    while (open > 0) {
        int wait = -1;
        if (deadline) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
            // Clamped at 0, so a deadline 30 ms past gives -30 and then 0: poll returns at once
            // with 0 and the child is killed.
            wait = static_cast<int>(std::max<std::int64_t>(left.count(), 0));
        }
        const int ready = ::poll(watched.data(), watched.size(), wait);
        if (ready < 0) {
            if (errno == EINTR) continue;
            fail(errno, "poll");
        }
        // The output read so far is kept, and the waitpid below reaps the killed child.
        if (ready == 0) {
            ::kill(child_, SIGKILL);
            killed = true;
            result.err += "[killed at the test's deadline]";
            break;
        }
        for (std::size_t i = 0; i < watched.size(); ++i) {
            // A negative fd marks a pipe already at its end; poll ignores it.
            if (watched[i].fd < 0 || watched[i].revents == 0) continue;
            const ssize_t count = ::read(watched[i].fd, buffer.data(), buffer.size());
            if (count < 0 && errno == EINTR) continue;
            // End-of-file (0) and any read error other than EINTR both retire that pipe.
            if (count <= 0) {
                watched[i].fd = -1;
                --open;
                continue;
            }
            targets[i]->append(buffer.data(), static_cast<std::size_t>(count));
        }
    }
    int status = 0;
    while (::waitpid(child_, &status, 0) < 0) {
        if (errno != EINTR) fail(errno, "waitpid");
    }
    child_ = -1;
    // killed forces -1 even if the child managed to exit normally just after the timeout.
    result.exitCode = WIFEXITED(status) && !killed ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace orvel::test
