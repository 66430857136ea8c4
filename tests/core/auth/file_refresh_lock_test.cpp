/*
 * Exercises FileRefreshLock, which runs a body while holding an exclusive lock on a file and waits
 * up to a time-out when someone else holds it. Two WaitClock doubles control the waiting:
 * FakeWaitClock advances only when paused, so a 20 s wait finishes at once, and HookedSystemClock
 * really sleeps but runs a hook first, letting a test act just after an attempt has failed. The
 * tests cover creation and modes, result and exception pass-through, the attempt count before a
 * time-out, open failures, cancellation, and exclusion both inside one process and across a fork.
 */
#include "core/auth/file_refresh_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "common/concurrency/cancellation.h"
#include "core/errors/drive_error.h"
#include "tests/support/temp_folder.h"

namespace orvel {
namespace {

using namespace std::chrono_literals;

// Time that moves only when the lock pauses, so waits cost nothing.
class FakeWaitClock final : public WaitClock {
public:
    TimePoint now() const override { return now_; }
    // Each pause moves the fake time forward and is recorded, so a test can count failed attempts
    // by counting pauses; the members are mutable because pause is const.
    void pause(std::chrono::steady_clock::duration duration) const override {
        now_ += duration;
        pauses_.push_back(duration);
    }
    const std::vector<std::chrono::steady_clock::duration>& pauses() const { return pauses_; }

private:
    mutable TimePoint now_{};
    mutable std::vector<std::chrono::steady_clock::duration> pauses_;
};

// The real clock, with a hook that runs before each real pause.
class HookedSystemClock final : public WaitClock {
public:
    explicit HookedSystemClock(std::function<void()> beforePause) : beforePause_(std::move(beforePause)) {}
    TimePoint now() const override { return WaitClock::system()->now(); }
    // The pause is counted and the hook runs before the real sleep, so the hook fires right after
    // an attempt has found the lock taken.
    void pause(std::chrono::steady_clock::duration duration) const override {
        ++pauses;
        beforePause_();
        WaitClock::system()->pause(duration);
    }
    mutable std::atomic<int> pauses{0};

private:
    std::function<void()> beforePause_;
};

// Counts this process's open descriptors by listing /proc/self/fd; the iterator's own directory
// descriptor shows up in every reading, so two readings still compare fairly.
int openDescriptorCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

class FileRefreshLockTest : public ::testing::Test {
protected:
    test::TempFolder folder;
    // Both parent folders are missing at first, so the lock has to create them.
    std::filesystem::path path = folder / "group" / "Auth" / "refresh.lock";
    std::shared_ptr<FakeWaitClock> fakeClock = std::make_shared<FakeWaitClock>();
};

// Construction alone creates the folder with mode 0700 but not the file; the first withLock
// creates an empty file with mode 0600, which stays after release.
TEST_F(FileRefreshLockTest, CreatesItsFolderPrivatelyAndTheFileOnFirstUseAndKeepsIt) {
    FileRefreshLock lock(path);
    struct stat folderStatus {};
    ASSERT_EQ(::stat(path.parent_path().c_str(), &folderStatus), 0);
    EXPECT_EQ(folderStatus.st_mode & 0777, 0700u);
    EXPECT_FALSE(std::filesystem::exists(path));

    lock.withLock(20s, [] {});

    struct stat fileStatus {};
    ASSERT_EQ(::stat(path.c_str(), &fileStatus), 0);
    EXPECT_EQ(fileStatus.st_mode & 0777, 0600u);
    EXPECT_EQ(fileStatus.st_size, 0);
}

TEST_F(FileRefreshLockTest, FreeLockWithZeroTimeOutRunsTheBodyAtOnceAndReturnsItsResult) {
    FileRefreshLock lock(path, fakeClock);
    EXPECT_EQ(lock.withLock(0s, [] { return std::string("tokens"); }), "tokens");
    // No pause means the free lock was taken on the first attempt.
    EXPECT_TRUE(fakeClock->pauses().empty());
}

TEST_F(FileRefreshLockTest, BodyFailureReachesTheCallerAndFreesTheLockAtOnce) {
    FileRefreshLock lock(path, fakeClock);
    EXPECT_THROW(lock.withLock(20s, []() -> int { throw std::logic_error("refresh failed"); }), std::logic_error);
    EXPECT_THROW(lock.withLock(20s, [] { throw DriveError::notSignedIn(); }), DriveError);

    bool ran = false;
    // A new object with a zero time-out would throw if the file were still locked, so running here
    // shows that each throwing body released the lock.
    FileRefreshLock(path, fakeClock).withLock(0s, [&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(fakeClock->pauses().empty());
}

TEST_F(FileRefreshLockTest, HeldLockTimesOutOnceAnAttemptAfterTheDeadlineFails) {
    FileRefreshLock holder(path);
    FileRefreshLock waiter(path, fakeClock);
    bool ran = false;
    holder.withLock(1s, [&] {
        try {
            waiter.withLock(20s, [&] { ran = true; });
            ADD_FAILURE() << "no time-out";
        } catch (const DriveError& error) {
            EXPECT_EQ(error, DriveError::transport("token refresh lock timed out"));
        }
    });
    EXPECT_FALSE(ran);
    // Attempts at 0, 50 ms, ..., 20 s all fail within the deadline; the one at
    // 20.05 s is the first after it.
    auto pauses = fakeClock->pauses();
    // 20 s / 50 ms gives 400 intervals, and the attempt at 20 s adds one more pause before the
    // last try, so 401 pauses in all.
    EXPECT_EQ(pauses.size(), 401u);
    for (auto pause : pauses) ASSERT_EQ(pause, std::chrono::steady_clock::duration(50ms));
}

TEST_F(FileRefreshLockTest, UnopenableFileIsATransportErrorNamingTheErrno) {
    // A regular file named "Auth" where the folder belongs makes opening the lock file fail with
    // ENOTDIR; construction does not throw, and the failure comes from withLock before the body
    // runs.
    std::filesystem::create_directories(folder / "group");
    { std::ofstream(folder / "group" / "Auth") << "not a folder"; }
    FileRefreshLock lock(path);
    try {
        lock.withLock(20s, [] { ADD_FAILURE() << "body ran"; });
        ADD_FAILURE() << "no failure";
    } catch (const DriveError& error) {
        EXPECT_EQ(error, DriveError::transport("lock file: errno " + std::to_string(ENOTDIR)));
    }
}

TEST_F(FileRefreshLockTest, CancellationWhileWaitingThrowsCancelledAndClosesTheFile) {
    FileRefreshLock holder(path);
    FileRefreshLock waiter(path);  // real clock: its pause must end on the stop request
    holder.withLock(1s, [&] {
        // Counted inside the holder's body, so the holder's open file is in both readings and any
        // difference is a descriptor the waiter left open.
        int descriptors = openDescriptorCount();

        std::stop_source stopped;
        stopped.request_stop();
        {
            CancellationScope scope(stopped.get_token());
            EXPECT_THROW(waiter.withLock(20s, [] { ADD_FAILURE() << "body ran"; }), Cancelled);
        }

        std::stop_source later;
        std::thread canceller([&] { later.request_stop(); });
        {
            CancellationScope scope(later.get_token());
            // Whether the stop comes before or during a pause, the wait ends
            // with Cancelled long before the time-out.
            EXPECT_THROW(waiter.withLock(20s, [] { ADD_FAILURE() << "body ran"; }), Cancelled);
        }
        canceller.join();
        EXPECT_EQ(openDescriptorCount(), descriptors);
    });
}

TEST_F(FileRefreshLockTest, TwoCallsInOneProcessExcludeEachOther) {
    std::mutex eventsMutex;
    std::vector<std::string> events;
    auto record = [&](std::string event) {
        std::lock_guard lock(eventsMutex);
        events.push_back(std::move(event));
    };

    std::promise<void> firstHolds;
    std::promise<void> secondWaits;
    std::shared_future<void> secondWaitsSignal = secondWaits.get_future().share();
    // Runs on the main thread at second's first pause, that is, after second has found the lock
    // taken; the ready check keeps later pauses from setting the promise twice, which would throw.
    auto clock = std::make_shared<HookedSystemClock>([&] {
        if (secondWaitsSignal.wait_for(0s) != std::future_status::ready) secondWaits.set_value();
    });

    FileRefreshLock first(path);
    FileRefreshLock second(path, clock);
    std::thread firstThread([&] {
        first.withLock(20s, [&] {
            record("first starts");
            firstHolds.set_value();
            secondWaitsSignal.wait();  // the second call has found the lock taken
            record("first ends");
        });
    });
    // Second starts only once first holds the lock, so it must wait.
    firstHolds.get_future().wait();
    second.withLock(20s, [&] { record("second runs"); });
    firstThread.join();

    // The order shows that second's body ran only after first's body ended, even though both
    // objects live in the same process.
    EXPECT_EQ(events, (std::vector<std::string>{"first starts", "first ends", "second runs"}));
    EXPECT_GE(clock->pauses.load(), 1);
}

TEST_F(FileRefreshLockTest, LockHeldByAnotherProcessDelaysTheBodyUntilReleased) {
    FileRefreshLock lock(path);  // creates the folder for the child too
    std::filesystem::path released = folder / "child-released";
    // toParent carries the child's "locked" signal and toChild carries the parent's go-ahead.
    int toParent[2];
    int toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The other program: takes the lock, reports it, holds it until told,
        // leaves a mark, and lets its exit release the lock.
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // Exit codes 2 to 5 show which child step failed; _exit skips the exit handlers and
        // destructors copied from the parent.
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(2);
        if (::write(toParent[1], "L", 1) != 1) ::_exit(3);
        char go = 0;
        if (::read(toChild[0], &go, 1) != 1) ::_exit(4);
        // The mark is made before the exit that frees the lock, so it already exists once the
        // parent can take the lock.
        int mark = ::open(released.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ::_exit(mark >= 0 ? 0 : 5);
    }
    char locked = 0;
    // Blocks until the child holds the lock, so the parent's first attempt must fail.
    ASSERT_EQ(::read(toParent[0], &locked, 1), 1);

    bool told = false;
    auto clock = std::make_shared<HookedSystemClock>([&] {
        // Sends the go-ahead once, at the first real pause, after the parent has found the lock
        // held.
        if (!told && ::write(toChild[1], "G", 1) == 1) told = true;
    });
    bool sawRelease = false;
    // sawRelease being true shows the body ran only after the child had exited.
    FileRefreshLock(path, clock).withLock(20s, [&] { sawRelease = std::filesystem::exists(released); });

    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(sawRelease);
    EXPECT_GE(clock->pauses.load(), 1);
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) ::close(fd);
}

}  // namespace
}  // namespace orvel
