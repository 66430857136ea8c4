#include "fileprovider/host/mount/progress_reports.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <vector>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;
using host::TransferTally;
using Kind = fp::FileOperationKind;

struct Written {
    fp::TransferFigures uploading;
    fp::TransferFigures downloading;
    bool operator==(const Written&) const = default;
};

class ProgressReportsTest : public ::testing::Test {
protected:
    TransferTally tally;
    std::vector<Written> written;
    bool failing = false;
    host::ProgressReports reports{tally, [this](const fp::TransferFigures& up, const fp::TransferFigures& down) {
                                      if (failing) throw std::runtime_error("the domain is gone");
                                      written.push_back({up, down});
                                  }};
    const std::chrono::steady_clock::time_point start{};
};

TEST_F(ProgressReportsTest, WritesAboutOnceASecondWhileTransfersRunAndOnceWhenTheyEnd) {
    reports.tick(start);
    EXPECT_TRUE(written.empty()) << "nothing to say while idle";

    std::optional<TransferTally::Ticket> download(std::in_place, tally, Kind::downloading, 100);
    reports.tick(start + 100ms);
    ASSERT_EQ(written.size(), 1U) << "a start is reported at the next tick";
    EXPECT_EQ(written.back(), (Written{{}, {100, 0, 1, 0}}));

    download->advance(60);
    reports.tick(start + 600ms);
    EXPECT_EQ(written.size(), 1U) << "not twice within a second";
    reports.tick(start + 1100ms);
    ASSERT_EQ(written.size(), 2U);
    EXPECT_EQ(written.back(), (Written{{}, {100, 60, 1, 0}}));

    download.reset();
    reports.tick(start + 1200ms);
    ASSERT_EQ(written.size(), 3U) << "the end is reported without waiting out the second";
    EXPECT_EQ(written.back(), (Written{}));
    reports.tick(start + 5s);
    EXPECT_EQ(written.size(), 3U);
}

TEST_F(ProgressReportsTest, AnEndThatCouldNotBeWrittenIsTriedAgain) {
    std::optional<TransferTally::Ticket> upload(std::in_place, tally, Kind::uploading, 10);
    reports.tick(start);
    upload.reset();
    failing = true;
    reports.tick(start + 1s);
    failing = false;
    reports.tick(start + 2s);
    ASSERT_EQ(written.size(), 2U);
    EXPECT_EQ(written.back(), (Written{}));
}

}  // namespace
}  // namespace orvel::test
