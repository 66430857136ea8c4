#include "fileprovider/host/mount/running_downloads.h"

#include <gtest/gtest.h>

#include <optional>

namespace orvel::test {
namespace {

using host::RunningDownloads;
using host::TransferTally;
using Kind = fp::FileOperationKind;

TEST(RunningDownloads, TurnsTheExtensionsFractionIntoBytesOfTheItemsSize) {
    TransferTally tally;
    RunningDownloads downloads;
    TransferTally::Ticket ticket(tally, Kind::downloading, 1000);
    std::optional<RunningDownloads::Entry> entry(std::in_place, downloads, ticket, 1000);

    downloads.sample();
    EXPECT_EQ(tally.figures(Kind::downloading).completedBytes, 0) << "no progress before the download runs";

    const std::shared_ptr<fp::Progress> progress = fp::Progress::make(100);
    entry->started(progress);
    progress->setCompletedUnitCount(25);
    downloads.sample();
    EXPECT_EQ(tally.figures(Kind::downloading), (fp::TransferFigures{1000, 250, 1, 0}));

    // Gone from the list, the download's ticket is no longer touched.
    entry.reset();
    progress->setCompletedUnitCount(90);
    downloads.sample();
    EXPECT_EQ(tally.figures(Kind::downloading).completedBytes, 250);
}

}  // namespace
}  // namespace orvel::test
