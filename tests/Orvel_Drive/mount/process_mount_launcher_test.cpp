#include "Orvel_Drive/mount/process_mount_launcher.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <thread>

#include "tests/support/temp_folder.h"

namespace orvel::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Polls `condition` until it holds; false after a generous deadline.
bool eventually(const std::function<bool()>& condition) {
    // 30 seconds covers slow machines; polling every 5 ms keeps a passing test quick.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

std::string fileText(const fs::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The session id in /proc/PID/stat: the sixth field, after the command's
// parenthesised name.
pid_t sessionOf(pid_t process) {
    const std::string stat = fileText("/proc/" + std::to_string(process) + "/stat");
    // rfind finds the last ')', since the command name may itself hold ')' or spaces; the +2 skips
    // ") ". The fields then read are state, parent, process group and session.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string state;
    pid_t parent = 0;
    pid_t group = 0;
    pid_t session = 0;
    fields >> state >> parent >> group >> session;
    return session;
}

// The blocked-signal mask in /proc/PID/status.
unsigned long long blockedSignalsOf(pid_t process) {
    std::istringstream status(fileText("/proc/" + std::to_string(process) + "/status"));
    for (std::string line; std::getline(status, line);) {
        // substr(7) skips "SigBlk:"; the mask is hexadecimal.
        if (line.starts_with("SigBlk:")) return std::stoull(line.substr(7), nullptr, 16);
    }
    // All bits set when the line is missing, so the unblocked-signal check fails rather than
    // passing by accident.
    return ~0ull;
}

// A mount program that stands in the real one's place until the test lets
// it end: it reads from a FIFO in its mount point until the writer closes.
class StandInProgram {
public:
    StandInProgram() {
        fs::create_directory(mountPoint);
        EXPECT_EQ(::mkfifo((mountPoint / "go").c_str(), 0600), 0);
        std::ofstream(program) << "#!/bin/sh\nhead -c 1 \"$2/go\" >/dev/null\nexit 0\n";
        fs::permissions(program, fs::perms::owner_all);
    }
    // Closing the writer in the destructor keeps a child from blocking forever when a test stops
    // early.
    ~StandInProgram() { release(); }
    StandInProgram(const StandInProgram&) = delete;
    StandInProgram& operator=(const StandInProgram&) = delete;

    // Waits until the program has opened its FIFO, so it runs and blocks.
    [[nodiscard]] bool waitUntilBlocked() {
        return eventually([this] {
            // Opening a FIFO for writing with O_NONBLOCK fails until some process has it open for
            // reading. Success therefore means the script is running and blocked. A failed attempt
            // returns -1, so repeated attempts leak nothing.
            writer_ = ::open((mountPoint / "go").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            return writer_ >= 0;
        });
    }
    // Lets the program end.
    void release() {
        if (writer_ >= 0) ::close(writer_);
        writer_ = -1;
    }

    orvel::test::TempFolder folder;
    fs::path program = folder / "OrvelDriveFileProvider";
    fs::path mountPoint = folder / "Orvel Drive";
    fs::path lockFile = folder / "mount.lock";

private:
    int writer_ = -1;
};

// The /proc entry outlives the process as a zombie until it is reaped, so its absence proves the
// wait happened.
bool exists(pid_t process) { return fs::exists("/proc/" + std::to_string(process)); }

TEST(MountProgram, IsTheProgramBesideTheApplication) {
    EXPECT_EQ(mountProgramBeside("/work/build/bin/OrvelDrive"), fs::path("/work/build/bin/OrvelDriveFileProvider"));
    EXPECT_EQ(mountProgramBeside("/usr/local/bin/OrvelDrive"), fs::path("/usr/local/bin/OrvelDriveFileProvider"));
    // Resolving /proc/self/exe gives this test binary's real directory.
    EXPECT_EQ(mountProgramBesideThisOne(), fs::canonical("/proc/self/exe").parent_path() / "OrvelDriveFileProvider");
}

TEST(ProcessMountLauncher, StartsADaemonOfItsOwnAndReapsItWhenItEnds) {
    StandInProgram stand;
    ProcessMountLauncher launcher(stand.program, stand.lockFile);
    EXPECT_FALSE(launcher.mountRuns());

    // Neither a descriptor without close-on-exec nor a blocked signal of the
    // starting thread reaches the mount.
    const fs::path leakedFile = stand.folder / "leaked";
    std::ofstream(leakedFile).close();
    // Opened deliberately without O_CLOEXEC, so only the launcher can keep it out of the child.
    const int leaked = ::open(leakedFile.c_str(), O_RDONLY);
    sigset_t usr1;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    sigset_t before;
    // SIGUSR1 is blocked only across start() and restored right after, so any block seen in the
    // child must be inherited from that call.
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &usr1, &before), 0);
    const pid_t child = launcher.start(stand.mountPoint);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    ::close(leaked);

    ASSERT_TRUE(stand.waitUntilBlocked());
    EXPECT_TRUE(launcher.mountRuns());  // its lock is not taken yet
    const std::string proc = "/proc/" + std::to_string(child);
    std::string arguments = fileText(proc + "/cmdline");
    // cmdline separates arguments with NUL; the length-6 constructor keeps the embedded NUL.
    EXPECT_TRUE(arguments.ends_with(std::string("mount\0", 6) + stand.mountPoint.string() + '\0')) << arguments;
    // A session id equal to the process id means the child leads a session of its own.
    EXPECT_EQ(sessionOf(child), child);
    EXPECT_EQ(fs::read_symlink(proc + "/cwd"), fs::path("/"));
    for (const char* stream : {"/fd/0", "/fd/1", "/fd/2"}) {
        EXPECT_EQ(fs::read_symlink(proc + stream), fs::path("/dev/null")) << stream;
    }
    for (const fs::directory_entry& descriptor : fs::directory_iterator(proc + "/fd")) {
        std::error_code error;
        // The error_code overload keeps a descriptor that closes during the scan from throwing.
        EXPECT_NE(fs::read_symlink(descriptor.path(), error), leakedFile) << descriptor.path();
    }
    // Signal n is bit n-1 of the mask.
    EXPECT_EQ(blockedSignalsOf(child) & (1ull << (SIGUSR1 - 1)), 0u);

    stand.release();
    EXPECT_TRUE(eventually([&] { return !exists(child); }));  // reaped: no zombie left
    EXPECT_TRUE(eventually([&] { return !launcher.mountRuns(); }));
}

// A lock held through another descriptor makes mountRuns true, and closing it makes it false. The
// child started here outlives the launcher's destruction and stays this process's child, so
// waitpid here reaps it and sees the script's exit 0.
TEST(ProcessMountLauncher, AMountRunsWhileItsLockIsHeldAndOutlivesTheLauncher) {
    StandInProgram stand;
    pid_t child = 0;
    {
        ProcessMountLauncher launcher(stand.program, stand.lockFile);
        const int lock = ::open(stand.lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_EQ(::flock(lock, LOCK_EX), 0);
        EXPECT_TRUE(launcher.mountRuns());
        ::close(lock);
        EXPECT_FALSE(launcher.mountRuns());

        child = launcher.start(stand.mountPoint);
        ASSERT_TRUE(stand.waitUntilBlocked());
    }
    EXPECT_TRUE(exists(child));
    stand.release();
    // Still this process's child: reaped here.
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(ProcessMountLauncher, AProgramThatCannotStartIsReportedAndNothingRuns) {
    orvel::test::TempFolder folder;
    ProcessMountLauncher launcher(folder / "missing" / "OrvelDriveFileProvider", folder / "mount.lock");
    // With no program at that path, ensureMounted reports couldNotStart and leaves nothing
    // running.
    EXPECT_EQ(ensureMounted(launcher, folder / "Orvel Drive"), MountProblem::couldNotStart);
    EXPECT_FALSE(launcher.mountRuns());
}

}  // namespace
}  // namespace orvel::app
