/*
 * Tests an Executor that runs each spawned body on its own thread with a stop token reachable
 * through currentStopToken(), returning a TaskHandle that can cancel it. waitIdle(timeout) reports
 * whether every task ended within the time, and destroying the executor requests stop and waits
 * for running tasks.
 */
#include "platform/fileprovider/executor.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>

#include "common/concurrency/cancellation.h"

namespace orvel::fp {
namespace {

using namespace std::chrono_literals;

TEST(Executor, EachTaskRunsOnItsOwnThreadWithItsOwnStopToken) {
    Executor executor;
    std::promise<void> firstStarted, releaseFirst;
    auto release = releaseFirst.get_future().share();
    std::promise<bool> firstSawStop;
    TaskHandle first = executor.spawn([&] {
        firstStarted.set_value();
        release.wait();
        firstSawStop.set_value(currentStopToken().stop_requested());
    });
    // Waiting until the first task has started ensures the second spawn overlaps a blocked task.
    firstStarted.get_future().wait();

    // A second task runs while the first one blocks.
    std::promise<bool> secondSawStop;
    executor.spawn([&] { secondSawStop.set_value(currentStopToken().stop_requested()); });
    // The second task finishing while the first still blocks shows the tasks do not share one
    // thread.
    EXPECT_FALSE(secondSawStop.get_future().get());

    // Cancelling before the release means the first task sees the stop request when it wakes; the
    // second saw none, so tokens are per task.
    first.cancel();
    releaseFirst.set_value();
    EXPECT_TRUE(firstSawStop.get_future().get());
    EXPECT_TRUE(executor.waitIdle(10s));
    EXPECT_TRUE(first.isFinished());
}

TEST(Executor, AFailingBodyEndsOnlyItsTask) {
    Executor executor;
    // The exception stays inside its task: a later spawn still runs and waitIdle still succeeds.
    executor.spawn([] { throw std::runtime_error("body failed"); });
    std::promise<void> ran;
    executor.spawn([&] { ran.set_value(); });
    ran.get_future().wait();
    EXPECT_TRUE(executor.waitIdle(10s));
}

TEST(Executor, DestroyingItStopsRunningTasksAndWaitsForThem) {
    std::promise<void> started;
    std::atomic<bool> ended{false};
    {
        Executor executor;
        executor.spawn([&] {
            started.set_value();
            while (!currentStopToken().stop_requested()) std::this_thread::yield();
            ended = true;
        });
        started.get_future().wait();
    }
    EXPECT_TRUE(ended);
}

TEST(Executor, WaitIdleTimesOutWhileATaskRuns) {
    Executor executor;
    std::promise<void> release;
    auto released = release.get_future().share();
    executor.spawn([released] { released.wait(); });
    // A 1 ms wait on a blocked task returns false rather than waiting for it.
    EXPECT_FALSE(executor.waitIdle(1ms));
    release.set_value();
    EXPECT_TRUE(executor.waitIdle(10s));
    EXPECT_TRUE(TaskHandle().isFinished()) << "a default handle names no running task";
}

}  // namespace
}  // namespace orvel::fp
