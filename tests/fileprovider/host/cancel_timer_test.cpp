/*
 * Tests CancelTimer, which runs armed cancellation callbacks once its time has come. A zero delay
 * fires at once, so every arm runs its callback on the spot. No delay never fires by itself, but
 * fireNow fires it by hand, and any later arm then runs at once. Disarming a long timer lets it be
 * destroyed at once without running anything.
 */
#include "fileprovider/host/cancel_timer.h"

#include <gtest/gtest.h>

#include <future>

namespace orvel::host {
namespace {

using namespace std::chrono_literals;

TEST(CancelTimer, AtZeroEveryArmedCancellationRunsAtOnce) {
    CancelTimer timer(0ms);
    int runs = 0;
    timer.arm([&] { ++runs; });
    timer.arm([&] { ++runs; });
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(timer.hasFired());
}

TEST(CancelTimer, WithoutATimeNothingIsCancelled) {
    CancelTimer timer(std::nullopt);
    bool ran = false;
    timer.arm([&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_FALSE(timer.hasFired());
}

TEST(CancelTimer, AtItsTimeTheArmedCancellationRuns) {
    CancelTimer timer(1ms);
    std::promise<void> fired;
    timer.arm([&] { fired.set_value(); });
    // The 10 s wait only bounds the test if the timer never fires.
    ASSERT_EQ(fired.get_future().wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(timer.hasFired());
}

TEST(CancelTimer, ADisarmedTimerEndsWithoutRunningAnything) {
    bool ran = false;
    {
        CancelTimer timer(1h);
        timer.arm([&] { ran = true; });
        timer.disarm();
    }  // returns at once: the timer's thread stops
    EXPECT_FALSE(ran);
}

TEST(CancelTimer, FiredByHandItCancelsTheArmedCallAndEveryLaterOne) {
    CancelTimer timer(std::nullopt);
    int runs = 0;
    timer.arm([&] { ++runs; });
    timer.fireNow();
    EXPECT_EQ(runs, 1);
    // Once fired, the timer runs each new arm at once instead of waiting.
    timer.arm([&] { ++runs; });
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(timer.hasFired());
}

}  // namespace
}  // namespace orvel::host
