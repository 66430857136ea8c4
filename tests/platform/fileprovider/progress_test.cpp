/*
 * Tests a Progress tree in which each node has a total and a completed unit count. A child added
 * with a pending unit count adds its fraction of those units to the parent's fraction while
 * running, and adds the whole units to the parent's completed count once when it finishes.
 * Cancelling runs the node's latest handler once and cancels its children, including ones added
 * later.
 */
#include "platform/fileprovider/progress.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace orvel::fp {
namespace {

TEST(Progress, ChildCoversItsPendingUnitsAndAddsThemOnceWhenFinished) {
    auto operation = Progress::make(100);
    auto transfer = Progress::make(2048);
    operation->addChild(transfer, 100);
    EXPECT_DOUBLE_EQ(operation->fractionCompleted(), 0.0);

    transfer->setCompletedUnitCount(512);
    // The child is 512 / 2048 = 0.25 done and covers all 100 of the parent's units, so the
    // parent's fraction is 0.25 × 100 / 100 = 0.25 while its whole units stay 0.
    EXPECT_DOUBLE_EQ(operation->fractionCompleted(), 0.25);
    EXPECT_EQ(operation->completedUnitCount(), 0) << "a running child adds no whole units";
    EXPECT_FALSE(operation->isFinished());

    transfer->setCompletedUnitCount(2048);
    // At 2048 the child finishes and adds its 100 units, which reach the parent's total of 100, so
    // the parent finishes.
    EXPECT_EQ(operation->completedUnitCount(), 100);
    EXPECT_TRUE(operation->isFinished());
    transfer->setCompletedUnitCount(4096);
    EXPECT_EQ(operation->completedUnitCount(), 100) << "a finished child counts once";
    EXPECT_DOUBLE_EQ(operation->fractionCompleted(), 1.0);
}

TEST(Progress, WithoutATotalNothingIsDoneOrFinished) {
    // With a total of 0, completed units give no fraction and never finish the progress.
    auto progress = Progress::make(0);
    progress->setCompletedUnitCount(5);
    EXPECT_DOUBLE_EQ(progress->fractionCompleted(), 0.0);
    EXPECT_FALSE(progress->isFinished());
}

TEST(Progress, CancellationRunsTheLatestHandlerOnceAndReachesChildren) {
    auto parent = Progress::make(1);
    auto child = Progress::make(1);
    parent->addChild(child, 1);
    int replaced = 0, latest = 0, childHandler = 0;
    parent->setCancellationHandler([&] { ++replaced; });
    parent->setCancellationHandler([&] { ++latest; });
    child->setCancellationHandler([&] { ++childHandler; });

    parent->cancel();
    // The second cancel must not run the handler again, and the replaced handler never runs.
    parent->cancel();
    EXPECT_EQ(replaced, 0);
    EXPECT_EQ(latest, 1);
    EXPECT_EQ(childHandler, 1);
    EXPECT_TRUE(child->isCancelled());

    // Set on a cancelled progress, a handler runs at once; a child added to it is cancelled.
    int late = 0;
    // A handler set on an already cancelled progress runs at once inside the call.
    parent->setCancellationHandler([&] { ++late; });
    EXPECT_EQ(late, 1);
    auto lateChild = Progress::make(1);
    parent->addChild(lateChild, 1);
    EXPECT_TRUE(lateChild->isCancelled());
}

TEST(Progress, AHandlerMayUseItsProgressWithoutDeadlock) {
    auto progress = Progress::make(10);
    bool sawCancelled = false;
    progress->setCancellationHandler([&] {
        sawCancelled = progress->isCancelled();
        // The handler calls back into its own progress, so cancel must run it without holding a
        // lock those calls take.
        progress->setCompletedUnitCount(3);
    });
    progress->cancel();
    EXPECT_TRUE(sawCancelled);
    EXPECT_EQ(progress->completedUnitCount(), 3);
}

TEST(Progress, ReadersAndWritersOnManyThreads) {
    // Four children each cover 100 of the parent's 400 units while one reader checks that the
    // fraction stays within 0 to 1.
    auto parent = Progress::make(400);
    std::vector<std::shared_ptr<Progress>> children;
    for (int i = 0; i < 4; ++i) {
        children.push_back(Progress::make(1000));
        parent->addChild(children.back(), 100);
    }
    {
        std::vector<std::jthread> threads;
        for (auto& child : children) {
            threads.emplace_back([child] {
                for (int units = 1; units <= 1000; ++units) child->setCompletedUnitCount(units);
            });
        }
        threads.emplace_back([parent] {
            double last = 0;
            for (int i = 0; i < 1000; ++i) {
                const double fraction = parent->fractionCompleted();
                EXPECT_GE(fraction, 0.0);
                EXPECT_LE(fraction, 1.0);
                last = fraction;
            }
            static_cast<void>(last);
        });
    }
    // Each finished child adds its 100 units once: 4 × 100 = 400.
    EXPECT_EQ(parent->completedUnitCount(), 400);
    EXPECT_TRUE(parent->isFinished());
}

}  // namespace
}  // namespace orvel::fp
