#include "fileprovider/host/mount/transfer_tally.h"

#include <gtest/gtest.h>

#include <optional>

namespace orvel::test {
namespace {

using host::TransferTally;
using Kind = fp::FileOperationKind;

TEST(TransferTally, CountsABatchUntilItsLastTransferEnds) {
    TransferTally tally;
    std::optional<TransferTally::Ticket> first(std::in_place, tally, Kind::downloading, 100);
    {
        TransferTally::Ticket second(tally, Kind::downloading, 50);
        first->advance(40);
        EXPECT_EQ(tally.figures(Kind::downloading), (fp::TransferFigures{150, 40, 2, 0}));
    }
    // The finished one counts as done while the batch runs on.
    EXPECT_EQ(tally.figures(Kind::downloading), (fp::TransferFigures{150, 90, 2, 1}));
    EXPECT_EQ(tally.figures(Kind::uploading), fp::TransferFigures{});
    EXPECT_TRUE(tally.busy());
    first.reset();
    EXPECT_EQ(tally.figures(Kind::downloading), fp::TransferFigures{});
    EXPECT_FALSE(tally.busy());

    // A new batch starts from nothing.
    TransferTally::Ticket third(tally, Kind::downloading, 10);
    EXPECT_EQ(tally.figures(Kind::downloading), (fp::TransferFigures{10, 0, 1, 0}));
}

TEST(TransferTally, ProgressNeverRunsBackwardsNorPastTheTotal) {
    TransferTally tally;
    TransferTally::Ticket ticket(tally, Kind::uploading, 100);
    for (const std::int64_t reported : {30, 10, 500, -5}) ticket.advance(reported);
    EXPECT_EQ(tally.figures(Kind::uploading).completedBytes, 100);
    // A negative size counts as nothing to move.
    TransferTally::Ticket empty(tally, Kind::uploading, -1);
    EXPECT_EQ(tally.figures(Kind::uploading).totalBytes, 100);
}

}  // namespace
}  // namespace orvel::test
