#include "fileprovider/host/mount/upload_queue.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvel::test {
namespace {

using host::UploadQueue;
using namespace std::chrono_literals;

const UploadQueue::TimePoint start{std::chrono::hours(1)};

TEST(UploadQueue, BacksOffFromOneSecondDoublingToFiveMinutes) {
    std::vector<std::chrono::seconds> delays;
    for (int failures = 1; failures <= 12; ++failures) delays.push_back(UploadQueue::delayAfter(failures));
    EXPECT_EQ(delays, (std::vector<std::chrono::seconds>{1s, 2s, 4s, 8s, 16s, 32s, 64s, 128s, 256s, 300s, 300s, 300s}));
    EXPECT_EQ(UploadQueue::delayAfter(1'000'000), 300s);
}

TEST(UploadQueue, AFailedEditWaitsItsTurnAndASuccessForgetsTheFailures) {
    UploadQueue queue;
    queue.schedule(1, start);
    queue.schedule(2, start + 1s);
    EXPECT_EQ(queue.takeDue(start), 1u);
    // Edit 2 is not due yet; nothing else is.
    EXPECT_EQ(queue.takeDue(start), std::nullopt);
    EXPECT_EQ(queue.nextDue(), start + 1s);

    queue.failed(1, start);
    queue.failed(1, start + 1s);  // second failure in a row: 2 s
    EXPECT_EQ(queue.nextDue(), start + 1s);
    EXPECT_EQ(queue.takeDue(start + 2s), 2u);
    EXPECT_EQ(queue.takeDue(start + 2s), std::nullopt);
    EXPECT_EQ(queue.takeDue(start + 3s), 1u);

    queue.succeeded(1);
    queue.schedule(1, start + 10s);
    queue.failed(1, start + 10s);
    EXPECT_EQ(queue.nextDue(), start + 11s) << "the failures before the success still counted";
}

TEST(UploadQueue, AnEditScheduledWhileItWasSentStaysDue) {
    UploadQueue queue;
    queue.schedule(7, start);
    ASSERT_EQ(queue.takeDue(start), 7u);
    EXPECT_FALSE(queue.isDue(7));
    queue.schedule(7, start + 1s);  // written again during the upload
    queue.succeeded(7);
    EXPECT_TRUE(queue.isDue(7));
    EXPECT_EQ(queue.takeDue(start + 1s), 7u);
    queue.succeeded(7);
    EXPECT_EQ(queue.nextDue(), std::nullopt);

    queue.schedule(8, start);
    queue.forget(8);
    EXPECT_EQ(queue.takeDue(start + 1h), std::nullopt);
}

}  // namespace
}  // namespace orvel::test
