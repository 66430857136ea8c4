/*
 * Checks the equality and identity rules of the model's value types: a Status equals another only
 * when its case and every value inside it match, and banners made from a problem and from a
 * conflict entry carry ids with different prefixes.
 */
#include "Orvel_Drive/model/app_model_types.h"

#include <gtest/gtest.h>

namespace orvel::app {
namespace {

TEST(AppModelTypes, StatusesCompareByCaseAndEveryValue) {
    const Transfer transfer{true, 1, 3, 100, 300, 0.33};
    Transfer moved = transfer;
    // A single byte of difference in the transfer must be enough to make the two statuses unequal.
    moved.bytesDone = 101;
    EXPECT_EQ(Status(StatusCase::Transferring{transfer}), Status(StatusCase::Transferring{transfer}));
    EXPECT_NE(Status(StatusCase::Transferring{transfer}), Status(StatusCase::Transferring{moved}));
    const Date synced{std::chrono::duration<double>(1'700'000'000)};
    EXPECT_NE(Status(StatusCase::UpToDate{synced}), Status(StatusCase::UpToDate{}));
    EXPECT_NE(Status(StatusCase::Problem{Problem::quota}), Status(StatusCase::Problem{Problem::other}));
    EXPECT_NE(Status(StatusCase::Paused{}), Status(StatusCase::SignedOut{}));
}

TEST(AppModelTypes, ProblemAndConflictBannersNeverShareAnID) {
    EXPECT_EQ(Banner::problem(Problem::notSignedIn).id, "p:notSignedIn");
    RecentEntry entry;
    entry.id = "notSignedIn";
    EXPECT_EQ(Banner::conflict(entry).id, "c:notSignedIn");
    EXPECT_NE(Banner::problem(Problem::notSignedIn), Banner::conflict(entry));
}

}  // namespace
}  // namespace orvel::app
