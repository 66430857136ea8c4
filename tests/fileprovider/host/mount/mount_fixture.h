#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "fileprovider/host/mount/stale_mount.h"
#include "tests/fileprovider/host/host_fixture.h"

extern char** environ;

namespace orvel::test {

// Longer than the mount takes to start on a loaded machine; only a hung
// program ever reaches it.
inline constexpr int startTimeoutMilliseconds = 120000;

// `OrvelDriveFileProvider mount DIR` in the background for one test. Stopped
// with SIGTERM at the end; a mount that outlives it is lazily unmounted.
class MountProcess {
public:
    MountProcess(const std::filesystem::path& program, const std::filesystem::path& folder,
                 const std::filesystem::path& errorFile)
        : folder_(folder), errorFile_(errorFile) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe2");
        out_ = ends[0];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
        std::vector<std::string> words{program.string(), "mount", folder.string()};
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        const int error = ::posix_spawn(&child_, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        if (error != 0) throw std::system_error(error, std::generic_category(), "posix_spawn");
    }

    ~MountProcess() {
        end(SIGTERM);
        ::close(out_);
    }

    // Ends the program the way a crash would (nothing of it cleans up) and
    // lazily unmounts what it left behind.
    void kill() { end(SIGKILL); }
    MountProcess(const MountProcess&) = delete;
    MountProcess& operator=(const MountProcess&) = delete;

    // The first line the program prints: {"mounted": …} once it serves, or
    // nothing when it ended first.
    [[nodiscard]] std::string firstLine() {
        std::string line;
        char byte = 0;
        for (;;) {
            pollfd watched{out_, POLLIN, 0};
            if (::poll(&watched, 1, startTimeoutMilliseconds) <= 0) return line;
            if (::read(out_, &byte, 1) != 1 || byte == '\n') return line;
            line += byte;
        }
    }

    void signal(int number) const { ::kill(child_, number); }

    // The program's exit code once it has ended on its own (its output
    // closes then); -1 when it was ended by a signal, none when it is still
    // running at the deadline.
    [[nodiscard]] std::optional<int> waitForExit() {
        if (exitStatus_) return exitStatus_;
        char buffer[256];
        for (;;) {
            pollfd watched{out_, POLLIN, 0};
            if (::poll(&watched, 1, startTimeoutMilliseconds) <= 0) return std::nullopt;
            const ssize_t count = ::read(out_, buffer, sizeof buffer);
            if (count == 0) break;
            if (count < 0 && errno != EINTR) return std::nullopt;
        }
        int status = 0;
        while (::waitpid(child_, &status, 0) < 0) {
            if (errno != EINTR) return std::nullopt;
        }
        exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return exitStatus_;
    }

    [[nodiscard]] std::string errors() const {
        std::ifstream in(errorFile_);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    void end(int signal) {
        if (child_ > 0 && !exitStatus_) {
            ::kill(child_, signal);
            int status = 0;
            while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
            }
            child_ = -1;
        }
        if (host::isOurMount(folder_)) {
            static_cast<void>(runProcess("/usr/bin/fusermount3", {"-u", "-z", folder_.string()}));
        }
    }

    std::filesystem::path folder_;
    std::filesystem::path errorFile_;
    pid_t child_ = -1;
    int out_ = -1;
    std::optional<int> exitStatus_;
};

// Skips the test when this machine cannot mount (`why`), unless the run must
// mount for real (CI sets ORVEL_REQUIRE_FUSE): there it fails, so that no
// mount test passes by not running. The caller returns after it.
inline void cannotMount(const std::string& why) {
    const char* required = std::getenv("ORVEL_REQUIRE_FUSE");
    if (required && *required && std::string_view(required) != "0") FAIL() << why;
    GTEST_SKIP() << why;
}

class MountTest : public HostProgramTest {
protected:
    std::filesystem::path mountPoint;
    // The two space folders under it.
    std::filesystem::path personal;
    std::filesystem::path shared;
    std::unique_ptr<MountProcess> mount;
    fake::FakeItem plan;

    void SetUp() override {
        HostProgramTest::SetUp();
        if (IsSkipped()) return;
        if (!std::filesystem::exists("/dev/fuse")) return cannotMount("this machine has no /dev/fuse");
        plan = service.drive().addFile("shared", "plan.txt", "Q3\n", std::nullopt, "text/plain");
        mountPoint = work / "Orvel Drive";
        personal = mountPoint / "Мой диск";
        shared = mountPoint / "Общий диск компании";
        std::filesystem::create_directory(mountPoint);
        startMount();
    }

    // Starts the program on the mount point (again, after `mount->kill()`).
    void startMount() {
        // The one before is gone (and unmounted) before the next one mounts.
        mount.reset();
        mount = std::make_unique<MountProcess>(program, mountPoint, work / "mount-errors.txt");
        const std::string line = mount->firstLine();
        if (line.empty() && mount->errors().find("could not mount") != std::string::npos) {
            return cannotMount("no FUSE mount allowed here: " + mount->errors());
        }
        const nlohmann::json parsed = nlohmann::json::parse(line, nullptr, false);
        ASSERT_TRUE(parsed.is_object()) << line << mount->errors();
        ASSERT_EQ(parsed["mounted"], mountPoint.string()) << line << mount->errors();
    }

    // Polls for something the mount does in the background until it holds,
    // for at most `timeout` (generous: only a fault ever reaches it).
    template <typename Check>
    [[nodiscard]] static bool eventually(Check done, std::chrono::seconds timeout = std::chrono::seconds(30)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // Runs `script` with /bin/sh; the paths are its $1, $2, ...
    [[nodiscard]] static ProcessResult shell(const std::string& script,
                                             const std::vector<std::filesystem::path>& paths = {}) {
        std::vector<std::string> arguments{"-c", script, "sh"};
        for (const std::filesystem::path& path : paths) arguments.push_back(path.string());
        return runProcess("/bin/sh", arguments);
    }

    // The live service item named `name` in `parent` (none: the space's root).
    [[nodiscard]] std::optional<fake::FakeItem> liveItem(const std::string& name,
                                                         const std::optional<std::string>& parent) {
        for (const fake::FakeItem& item : service.drive().items()) {
            if (item.name == name && item.parentId == parent && !item.isTrashed()) return item;
        }
        return std::nullopt;
    }

    void TearDown() override {
        mount.reset();
        HostProgramTest::TearDown();
    }

    [[nodiscard]] std::vector<std::string> listed(const std::filesystem::path& folder) {
        const ProcessResult listing = runProcess("/bin/ls", {"-1", folder.string()});
        EXPECT_EQ(listing.exitCode, 0) << listing.err;
        std::vector<std::string> names;
        std::istringstream lines(listing.out);
        for (std::string name; std::getline(lines, name);) names.push_back(name);
        return names;
    }
};

}  // namespace orvel::test
