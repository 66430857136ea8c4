/*
 * Table-driven tests of three rules: which status a phase and shared snapshot give, which banners
 * a problem and recent conflicts give, and which transfer two progress readings give. Each test
 * walks a const array of named cases and streams the case name into the failure message. Fixed
 * dates, rather than the clock, make every age and every date comparison exact.
 */
#include "Orvel_Drive/model/status_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvel::app {
namespace {

// A fixed instant that computeBanners receives as the present; conflict ages are measured back
// from it.
const Date now{std::chrono::duration<double>(1'800'000'000)};
// A last sync 1000 seconds before `now`.
const Date synced{std::chrono::duration<double>(1'799'999'000)};
const Transfer upload{true, 1, 2, 10, 20, 0.5};

// The cases pin down this order: a phase other than signedIn (signingIn too) gives SignedOut
// whatever the snapshot holds; then paused; then a transfer; then no problem, which gives UpToDate
// with the last sync date if one exists; then offline; then any other problem.
TEST(ComputeStatus, FirstMatchingRuleWins) {
    struct Case {
        const char* name;
        Phase phase;
        SharedSnapshot shared;
        Status expected;
    };
    const Case cases[] = {
        {"signing in counts as signed out", Phase::signingIn, {.problem = Problem::quota}, StatusCase::SignedOut{}},
        {"signed out", Phase::signedOut, {.paused = true}, StatusCase::SignedOut{}},
        {"paused beats transfer and problem",
         Phase::signedIn,
         {.paused = true, .problem = Problem::quota, .transfer = upload},
         StatusCase::Paused{}},
        {"transfer beats problem",
         Phase::signedIn,
         {.problem = Problem::other, .transfer = upload},
         StatusCase::Transferring{upload}},
        {"no problem: up to date with the date", Phase::signedIn, {.lastSyncAt = synced}, StatusCase::UpToDate{synced}},
        {"no problem, never synced", Phase::signedIn, {}, StatusCase::UpToDate{}},
        {"offline", Phase::signedIn, {.problem = Problem::offline}, StatusCase::Offline{}},
        {"not signed in is a problem",
         Phase::signedIn,
         {.problem = Problem::notSignedIn},
         StatusCase::Problem{Problem::notSignedIn}},
    };
    // The case name reaches the failure output, so a failing row is identified without a debugger.
    for (const Case& c : cases) EXPECT_EQ(computeStatus(c.phase, c.shared), c.expected) << c.name;
}

// Builds an entry updated `secondsAgo` before `now`; with `isConflict` false it is a plain file
// that must yield no banner.
RecentEntry conflict(std::string id, double secondsAgo, bool isConflict = true) {
    RecentEntry entry;
    entry.id = std::move(id);
    entry.name = "a (conflict, pc, date).txt";
    entry.updatedAt = now - std::chrono::duration<double>(secondsAgo);
    entry.isConflict = isConflict;
    return entry;
}

// Banners are compared by id only, so the expectations stay short.
std::vector<std::string> idsOf(const std::vector<Banner>& banners) {
    std::vector<std::string> ids;
    for (const Banner& banner : banners) ids.push_back(banner.id);
    return ids;
}

// Ids are "p:" plus the problem name and "c:" plus the entry id. With five conflicts and a
// problem, three banners show: p:quota, c:1, c:2. Dismissing p:quota and c:2 frees their slots, so
// c:3 and c:4 take them. Exactly 86400 seconds old is excluded and 86399 is included. Offline
// gives no banner, signingIn gives no problem banner, and conflict banners show in any phase.
TEST(ComputeBanners, ProblemFirstThenRecentConflictsUpToThree) {
    using Ids = std::vector<std::string>;
    const std::vector<RecentEntry> five = {conflict("1", 10), conflict("2", 20), conflict("3", 30), conflict("4", 40),
                                           conflict("5", 50)};
    struct Case {
        const char* name;
        Phase phase;
        std::optional<Problem> problem;
        std::vector<RecentEntry> recents;
        // std::less<> makes the set's lookups transparent, so it can be searched without building
        // a std::string.
        std::set<std::string, std::less<>> dismissed;
        Ids expected;
    };
    const Case cases[] = {
        {"signing in shows no problem banner", Phase::signingIn, Problem::quota, {}, {}, {}},
        {"conflicts show whatever the phase", Phase::signedOut, Problem::quota, {conflict("x", 5)}, {}, {"c:x"}},
        {"offline has no banner", Phase::signedIn, Problem::offline, {}, {}, {}},
        {"not signed in has one", Phase::signedIn, Problem::notSignedIn, {}, {}, {"p:notSignedIn"}},
        {"five conflicts and a problem", Phase::signedIn, Problem::quota, five, {}, {"p:quota", "c:1", "c:2"}},
        {"exactly a day old is out, a second less is in",
         Phase::signedIn,
         std::nullopt,
         {conflict("old", 86'400), conflict("new", 86'399)},
         {},
         {"c:new"}},
        {"plain files are no banners", Phase::signedIn, std::nullopt, {conflict("f", 1, false)}, {}, {}},
        {"dismissed ids stay hidden", Phase::signedIn, Problem::quota, five, {"p:quota", "c:2"}, {"c:1", "c:3", "c:4"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(idsOf(computeBanners(c.phase, c.problem, c.recents, c.dismissed, now)), c.expected) << c.name;
    }
}

// A nullopt reading means no progress source at all. A default ProgressReading{} upload is
// inactive, so the download shows. No file counts with some units still yields one file in total.
// Finished, or a fraction of exactly 1, is inactive. A NaN fraction becomes 0.
TEST(CurrentTransfer, UploadFirstAndOnlyWhileActive) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    using Reading = std::optional<ProgressReading>;
    const ProgressReading uploading{.fileTotal = 3,
                                    .fileCompleted = 1,
                                    .totalUnits = 300,
                                    .completedUnits = 100,
                                    .finished = false,
                                    .fraction = 1.0 / 3};
    const ProgressReading downloading{
        .fileTotal = 2, .fileCompleted = 0, .totalUnits = 50, .completedUnits = 5, .finished = false, .fraction = 0.1};
    struct Case {
        const char* name;
        Reading up;
        Reading down;
        std::optional<Transfer> expected;
    };
    const Case cases[] = {
        {"no manager", std::nullopt, std::nullopt, std::nullopt},
        {"upload hides download", uploading, downloading, Transfer{true, 1, 3, 100, 300, 1.0 / 3}},
        {"download alone", ProgressReading{}, downloading, Transfer{false, 0, 2, 5, 50, 0.1}},
        {"units without file counts: at least one file", std::nullopt,
         ProgressReading{.totalUnits = 10, .completedUnits = 2, .fraction = 0.2}, Transfer{false, 0, 1, 2, 10, 0.2}},
        {"finished is not active",
         ProgressReading{.fileTotal = 1, .totalUnits = 10, .completedUnits = 10, .finished = true, .fraction = 1},
         std::nullopt, std::nullopt},
        {"a full fraction is not active", ProgressReading{.fileTotal = 1, .totalUnits = 10, .fraction = 1},
         std::nullopt, std::nullopt},
        {"NaN fraction counts as nothing done", ProgressReading{.fileTotal = 1, .totalUnits = 10, .fraction = nan},
         std::nullopt, Transfer{true, 0, 1, 0, 10, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(currentTransfer(c.up, c.down), c.expected) << c.name;
}

}  // namespace
}  // namespace orvel::app
