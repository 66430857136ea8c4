/*
 * Starts the mount program as a detached daemon with posix_spawn and tracks each child until it
 * ends. start stores the child's pidfd in children_ under mutex_ and writes the eventfd. The
 * reaper thread polls that eventfd and every pidfd, reaps each child that ends and drops it from
 * the map. mountRuns treats any tracked child as a running mount, and otherwise checks whether the
 * lock file is held. The destructor stops the reaper before it closes the descriptors that are
 * left.
 */
#include "Orvel_Drive/mount/process_mount_launcher.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include "Orvel_Drive/mount/lock_probe.h"

extern char** environ;

namespace orvel::app {
namespace {

[[noreturn]] void fail(int error, const char* what) { throw std::system_error(error, std::generic_category(), what); }

// posix_spawn's attributes and file actions for as long as one start takes.
class SpawnSettings {
public:
    // If the file actions cannot be initialised, the attributes already made are destroyed before
    // throwing, because a destructor does not run when its constructor throws.
    SpawnSettings() {
        if (const int error = ::posix_spawnattr_init(&attributes_); error != 0) fail(error, "posix_spawnattr_init");
        if (const int error = ::posix_spawn_file_actions_init(&actions_); error != 0) {
            ::posix_spawnattr_destroy(&attributes_);
            fail(error, "posix_spawn_file_actions_init");
        }
    }
    ~SpawnSettings() {
        ::posix_spawn_file_actions_destroy(&actions_);
        ::posix_spawnattr_destroy(&attributes_);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    // A daemon's start: its own session, no signal blocked or ignored that
    // the application's threads had, the standard streams on /dev/null and
    // nothing else open, "/" as its folder so it pins no other mount.
    void forDaemon() {
        // The mask starts empty, so the child blocks no signal. The listed signals are reset to
        // their default action, whatever the application set for them.
        sigset_t none;
        sigemptyset(&none);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int number : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGCHLD, SIGUSR1, SIGUSR2}) {
            sigaddset(&defaults, number);
        }
        check(::posix_spawnattr_setsigmask(&attributes_, &none), "posix_spawnattr_setsigmask");
        check(::posix_spawnattr_setsigdefault(&attributes_, &defaults), "posix_spawnattr_setsigdefault");
        check(::posix_spawnattr_setflags(&attributes_,
                                         POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF),
              "posix_spawnattr_setflags");
        // stdin and stdout are opened on /dev/null and stderr duplicates stdout. Every descriptor
        // above stderr is then closed in the child, so the daemon holds none of the application's
        // files.
        check(::posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0), "addopen");
        check(::posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, "/dev/null", O_WRONLY, 0), "addopen");
        check(::posix_spawn_file_actions_adddup2(&actions_, STDOUT_FILENO, STDERR_FILENO), "adddup2");
        check(::posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1), "addclosefrom");
        check(::posix_spawn_file_actions_addchdir_np(&actions_, "/"), "addchdir");
    }

    [[nodiscard]] const posix_spawnattr_t* attributes() const { return &attributes_; }
    [[nodiscard]] const posix_spawn_file_actions_t* actions() const { return &actions_; }

private:
    static void check(int error, const char* what) {
        if (error != 0) fail(error, what);
    }

    posix_spawnattr_t attributes_{};
    posix_spawn_file_actions_t actions_{};
};

// A descriptor that becomes readable when `child` ends; -1 when the kernel
// has none to give.
int processDescriptor(pid_t child) { return static_cast<int>(::syscall(SYS_pidfd_open, child, 0)); }

void reapNow(pid_t child) {
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

std::filesystem::path mountProgramBeside(const std::filesystem::path& executable) {
    return executable.parent_path() / mountProgramName;
}

std::filesystem::path mountProgramBesideThisOne() {
    std::error_code error;
    // Links resolved: a link to the application elsewhere still finds its folder.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) throw std::system_error(error, "the running program's path is unknown");
    return mountProgramBeside(self);
}

ProcessMountLauncher::ProcessMountLauncher(std::filesystem::path program, std::filesystem::path lockFile)
    : program_(std::move(program)), lockFile_(std::move(lockFile)),
      wakeDescriptor_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (wakeDescriptor_ < 0) fail(errno, "eventfd");
    reaper_ = std::jthread([this](const std::stop_token& stop) { reap(stop); });
}

// request_stop alone cannot end a poll with no timeout, so wake makes the eventfd readable.
// Children still tracked are not waited for; only their descriptors are closed.
ProcessMountLauncher::~ProcessMountLauncher() {
    reaper_.request_stop();
    wake();
    reaper_.join();
    for (const auto& [child, descriptor] : children_) ::close(descriptor);
    ::close(wakeDescriptor_);
}

bool ProcessMountLauncher::mountRuns() const {
    {
        std::lock_guard lock(mutex_);
        // Between its start and taking the lock a mount is only known here.
        if (!children_.empty()) return true;
    }
    // With no tracked child, a mount started elsewhere or earlier shows only through its hold on
    // the lock file.
    return isLockHeld(lockFile_);
}

void ProcessMountLauncher::launch(const std::filesystem::path& mountPoint) { static_cast<void>(start(mountPoint)); }

pid_t ProcessMountLauncher::start(const std::filesystem::path& mountPoint) {
    SpawnSettings settings;
    settings.forDaemon();
    // The argument list is the program path, "mount" and the mount point, ending in a null
    // pointer. words owns the strings, and data() gives the non-const char* that posix_spawn's
    // argv needs.
    std::array<std::string, 3> words{program_.string(), "mount", mountPoint.string()};
    std::vector<char*> arguments;
    for (std::string& word : words) arguments.push_back(word.data());
    arguments.push_back(nullptr);
    pid_t child = 0;
    if (const int error = ::posix_spawn(&child, program_.c_str(), settings.actions(), settings.attributes(),
                                        arguments.data(), environ);
        error != 0) {
        fail(error, "posix_spawn");
    }
    const int descriptor = processDescriptor(child);
    if (descriptor < 0) {
        // Without a descriptor to watch, a thread of its own waits for it.
        std::thread([child] { reapNow(child); }).detach();
        // This child never enters children_, so mountRuns sees it only through the lock file.
        return child;
    }
    {
        std::lock_guard lock(mutex_);
        children_.emplace(child, descriptor);
    }
    // Makes the reaper poll again with the new descriptor in its list.
    wake();
    return child;
}

void ProcessMountLauncher::wake() const {
    const std::uint64_t one = 1;
    static_cast<void>(::write(wakeDescriptor_, &one, sizeof one));
}

void ProcessMountLauncher::reap(const std::stop_token& stop) {
    while (!stop.stop_requested()) {
        // The list is rebuilt each round from a copy taken under the lock, so poll runs without
        // holding mutex_. Entry 0 is the eventfd, and entry i pairs with watchedChildren[i - 1].
        std::vector<pollfd> watched{{wakeDescriptor_, POLLIN, 0}};
        std::vector<pid_t> watchedChildren;
        {
            std::lock_guard lock(mutex_);
            for (const auto& [child, descriptor] : children_) {
                watched.push_back({descriptor, POLLIN, 0});
                watchedChildren.push_back(child);
            }
        }
        // An error such as EINTR just starts another round, which also checks the stop request
        // again.
        if (::poll(watched.data(), watched.size(), -1) < 0) continue;
        if (watched[0].revents != 0) {
            std::uint64_t count = 0;
            static_cast<void>(::read(wakeDescriptor_, &count, sizeof count));
        }
        for (std::size_t index = 1; index < watched.size(); ++index) {
            if (watched[index].revents == 0) continue;
            const pid_t child = watchedChildren[index - 1];
            // A readable pidfd means the child has ended, so waitpid returns at once and clears
            // it. Only then are its descriptor closed and its entry erased.
            reapNow(child);
            std::lock_guard lock(mutex_);
            ::close(children_.at(child));
            children_.erase(child);
        }
    }
}

}  // namespace orvel::app
