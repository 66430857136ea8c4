/*
 * Checks three settings text helpers: freeBytes on extreme used and quota values, when usageTexts
 * has a result, and that lastSyncText gives none without a time.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Orvel_Drive/views/settings/settings_texts.h"

namespace orvel::app::settings {
namespace {

constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();

// freeBytes is quota minus used, held to the range 0..max. {15,10} gives 0. {-1,max} and {min,1},
// whose difference would pass max, give max. {max,min} and {1,min} give 0.
TEST(SettingsTexts, FreeSpaceIsNeverNegativeAndNeverOverflows) {
    const struct {
        Usage usage;
        std::int64_t free;
    } cases[] = {
        {{5, 10}, 5},    {{10, 10}, 0},   {{15, 10}, 0}, {{0, max}, max}, {{-1, max}, max},  // one past the range
        {{min, 1}, max}, {{max, min}, 0}, {{1, min}, 0},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(::testing::Message() << each.usage.used << " of " << each.usage.quota);
        EXPECT_EQ(freeBytes(each.usage), each.free);
    }
}

// There is a result only for a quota of one byte or more, whatever is used.
TEST(SettingsTexts, UsageIsUnknownWithoutAQuotaOfAtLeastOneByte) {
    EXPECT_FALSE(usageTexts(std::nullopt));
    EXPECT_FALSE(usageTexts(Usage{0, 0}));
    EXPECT_FALSE(usageTexts(Usage{5, -10}));
    EXPECT_TRUE(usageTexts(Usage{0, 1}));
}

TEST(SettingsTexts, NoLastSyncGivesNoLine) { EXPECT_FALSE(lastSyncText(std::nullopt, dateFromEpochMilliseconds(0))); }

}  // namespace
}  // namespace orvel::app::settings
