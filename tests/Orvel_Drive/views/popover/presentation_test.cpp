/*
 * Checks the pure functions that turn a status, banner kind or usage into the symbol, tint, texts
 * and optional progress the popover shows. No widgets are involved. Most cases pass an empty
 * localization table, so expected texts are the keys followed by their arguments. Only the cases
 * about byte amounts use the shipped English table, to check the real unit texts. Each test is
 * table-driven and traces the case name, so a failure names the case.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "Orvel_Drive/views/popover/banner_presentation.h"
#include "Orvel_Drive/views/popover/status_presentation.h"
#include "Orvel_Drive/views/popover/usage_presentation.h"
#include "tests/Orvel_Drive/views/components/shipped_resources.h"

namespace orvel::app {

// These PrintTo overloads let gtest print tints and banner actions by their raw values in failure
// messages. They live in the types' namespace so that argument-dependent lookup finds them.
void PrintTo(Tint tint, std::ostream* out) { *out << rawValue(tint); }
void PrintTo(BannerAction action, std::ostream* out) { *out << rawValue(action); }

namespace {

// An empty table answers every key with the key itself, so the expected
// texts below read as "key arguments".
const LocalizationTable keys{};
const Date now = dateFromEpochMilliseconds(1'800'000'000'000);

// Fraction is fixed at 0.5 and bytesDone left at 0, so each case only varies direction, file
// counts and byte total.
Transfer transfer(bool uploading, std::int64_t done, std::int64_t total, std::int64_t bytesTotal = 0) {
    return {.uploading = uploading, .filesDone = done, .filesTotal = total, .bytesTotal = bytesTotal, .fraction = 0.5};
}

TEST(StatusPresentation, EveryStatusHasItsSymbolTintAndTexts) {
    // filesDone at the int64 maximum would overflow if one were added. The expected "7 7" shows
    // the shown number is held to the file total.
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
    struct Case {
        const char* name;
        Status status;
        StatusPresentation expected;
    };
    // Transfer titles show the file in progress: 0 of 5 done reads "1 5", while 3 of 3 done stays
    // "3 3" instead of running past the total.
    const std::vector<Case> cases = {
        {"never synced",
         StatusCase::UpToDate{},
         {"checkmark", Tint::ok, "status.upToDate", "status.firstSync", std::nullopt}},
        {"synced 10 s ago",
         StatusCase::UpToDate{now - std::chrono::seconds(10)},
         {"checkmark", Tint::ok, "status.upToDate", "status.updated time.justNow", std::nullopt}},
        {"uploading the last of 3",
         StatusCase::Transferring{transfer(true, 3, 3, 1)},
         {"arrow.up", Tint::accent, "status.uploading 3 3", std::nullopt, 0.5}},
        {"downloading the first",
         StatusCase::Transferring{transfer(false, 0, 5)},
         {"arrow.down", Tint::accent, "status.downloading 1 5", std::nullopt, 0.5}},
        {"files done at the integer maximum",
         StatusCase::Transferring{transfer(true, most, 7)},
         {"arrow.up", Tint::accent, "status.uploading 7 7", std::nullopt, 0.5}},
        {"problem",
         StatusCase::Problem{Problem::quota},
         {"exclamationmark", Tint::error, "problem.quota", std::nullopt, std::nullopt}},
        {"signed out",
         StatusCase::SignedOut{},
         {"person.crop.circle.badge.questionmark", Tint::gray, "menu.status.signedOut", std::nullopt, std::nullopt}},
        {"paused",
         StatusCase::Paused{},
         {"pause.fill", Tint::warning, "menu.status.paused", "status.paused.hint", std::nullopt}},
        {"offline",
         StatusCase::Offline{},
         {"wifi.slash", Tint::gray, "problem.offline", "status.offline.hint", std::nullopt}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Fields are compared one at a time so a failure names the field that differs.
        const StatusPresentation shown = statusPresentation(test.status, now, keys);
        EXPECT_EQ(shown.symbol, test.expected.symbol);
        EXPECT_EQ(shown.tint, test.expected.tint);
        EXPECT_EQ(shown.title, test.expected.title);
        EXPECT_EQ(shown.detail, test.expected.detail);
        EXPECT_EQ(shown.progress, test.expected.progress);
    }
}

TEST(StatusPresentation, TransferDetailShowsBinaryByteTextsAboveOneByte) {
    const LocalizationTable english = testing::shippedTable("en");
    Transfer moving = transfer(false, 0, 1, 2048);
    moving.bytesDone = 1024;
    // 1024 of 2048 bytes reads "1 KB of 2 KB", so units are steps of 1024 bytes.
    EXPECT_EQ(statusPresentation(StatusCase::Transferring{moving}, now, english).detail, "1 KB of 2 KB");
    moving.bytesTotal = 1;
    // A byte total of 1 is too small to describe, so the detail is left out.
    EXPECT_EQ(statusPresentation(StatusCase::Transferring{moving}, now, english).detail, std::nullopt);
}

TEST(BannerPresentation, EachKindHasItsTextsAndAction) {
    // The name carries markup so the body case shows that the presentation passes the name through
    // unchanged; escaping is left to plain-text labels.
    const RecentEntry copy{.id = "f1", .name = "<b>Plan</b> (conflict).txt", .isConflict = true};
    struct Case {
        Banner::Kind kind;
        BannerPresentation expected;
    };
    // Every problem banner shares the warning-triangle symbol and error tint; only texts and
    // action differ.
    const auto problem = [](const char* title, const char* body, std::optional<std::string> actionTitle,
                            BannerAction action) {
        return BannerPresentation{"exclamationmark.triangle.fill", Tint::error, title, body,
                                  std::move(actionTitle),          action};
    };
    const std::vector<Case> cases = {
        {copy,
         {"arrow.triangle.branch", Tint::warning, "banner.conflict.title",
          "banner.conflict.body <b>Plan</b> (conflict).txt", "action.reveal", BannerAction::reveal}},
        {Problem::notSignedIn,
         problem("problem.notSignedIn", "banner.signin.body", "menu.signIn", BannerAction::signIn)},
        {Problem::planRequired,
         problem("problem.planRequired", "banner.plan.body", "action.plans", BannerAction::openPlans)},
        {Problem::quota, problem("problem.quota", "banner.quota.body", "action.freeSpace", BannerAction::openDrive)},
        {Problem::tooLarge, problem("problem.tooLarge", "banner.tooLarge.body", std::nullopt, BannerAction::none)},
        {Problem::readOnly, problem("problem.readOnly", "banner.readOnly.body", std::nullopt, BannerAction::none)},
        {Problem::crossSpace,
         problem("problem.crossSpace", "banner.crossSpace.body", std::nullopt, BannerAction::none)},
        {Problem::other, problem("problem.other", "banner.other.body", "menu.syncNow", BannerAction::syncNow)},
        {Problem::offline, problem("problem.offline", "banner.other.body", std::nullopt, BannerAction::none)},
    };
    for (const Case& test : cases) {
        // Banner::Kind is built straight from either a RecentEntry or a Problem, as the case table
        // shows.
        const BannerPresentation shown = bannerPresentation(test.kind, keys);
        SCOPED_TRACE(shown.title);
        EXPECT_EQ(shown.symbol, test.expected.symbol);
        EXPECT_EQ(shown.tint, test.expected.tint);
        EXPECT_EQ(shown.title, test.expected.title);
        EXPECT_EQ(shown.body, test.expected.body);
        EXPECT_EQ(shown.actionTitle, test.expected.actionTitle);
        EXPECT_EQ(shown.action, test.expected.action);
    }
}

TEST(UsagePresentation, PercentageAndTintFollowTheShareUsed) {
    struct Case {
        std::int64_t used;
        std::int64_t quota;
        const char* percent;
        Tint tint;
    };
    // 2 of 3 rounds to 67%, 1 of 200 is half a percent and rounds up to 1%, and 1 of 400 rounds
    // down to 0%. 95% is above the 0.9 share and takes the error tint; 90% does not.
    const Case cases[] = {
        {150, 100, "150%", Tint::error},                                  // over quota: not held to 100
        {95, 100, "95%", Tint::error},   {90, 100, "90%", Tint::accent},  // the threshold is strictly above 0.9
        {2, 3, "67%", Tint::accent},     {1, 200, "1%", Tint::accent},    // 0.5 rounds up
        {1, 400, "0%", Tint::accent},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.used) + " of " + std::to_string(test.quota));
        const std::optional<UsagePresentation> shown = usagePresentation(Usage{test.used, test.quota}, keys);
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->percent, test.percent);
        EXPECT_EQ(shown->tint, test.tint);
        // The fraction is the plain ratio, not clamped, so 150 of 100 gives 1.5.
        EXPECT_DOUBLE_EQ(shown->fraction, static_cast<double>(test.used) / static_cast<double>(test.quota));
    }
}

TEST(UsagePresentation, LeftOutWithoutAQuotaOfAtLeastOneByte) {
    EXPECT_EQ(usagePresentation(std::nullopt, keys), std::nullopt);
    EXPECT_EQ(usagePresentation(Usage{5, 0}, keys), std::nullopt);
    // Quotas of zero and below count as no quota, the same as no usage at all.
    EXPECT_EQ(usagePresentation(Usage{5, -1}, keys), std::nullopt);
    constexpr std::int64_t gigabyte = std::int64_t{1} << 30;
    const std::optional<UsagePresentation> shown =
        usagePresentation(Usage{gigabyte, 15 * gigabyte}, testing::shippedTable("en"));
    ASSERT_TRUE(shown.has_value());
    // One gibibyte of fifteen reads "1 GB of 15 GB used", again steps of 1024.
    EXPECT_EQ(shown->line, "1 GB of 15 GB used");
}

}  // namespace
}  // namespace orvel::app
