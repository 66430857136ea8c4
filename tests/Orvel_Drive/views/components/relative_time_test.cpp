/*
 * Checks relativeTime, which turns the distance between a date and now into a short phrase,
 * against the texts shipped for English, Russian and Azerbaijani. Every case counts back from one
 * fixed now, so no result depends on the clock. The cases pin the just-now threshold at 45
 * seconds, the unit named for each age, and a lower-case start so the phrase fits inside a
 * sentence.
 */
#include "Orvel_Drive/views/components/relative_time.h"

#include <gtest/gtest.h>

#include <QString>

#include "tests/Orvel_Drive/views/components/shipped_resources.h"

namespace orvel::app {
namespace {

// A fixed instant; only the differences from it matter.
const Date now{std::chrono::duration<double>(1'700'000'000)};

// A negative count gives a date after now, which is how the tests reach the future.
Date secondsBefore(double seconds) { return now - std::chrono::duration<double>(seconds); }

TEST(RelativeTime, UnderFortyFiveSecondsAndTheFutureAreJustNow) {
    const LocalizationTable english = testing::shippedTable("en");
    const std::string justNow = english.text("time.justNow");
    // Guards against the table returning the key unchanged, which would make the comparisons below
    // prove nothing.
    ASSERT_NE(justNow, "time.justNow");
    EXPECT_EQ(relativeTime(secondsBefore(0), now, english), justNow);
    EXPECT_EQ(relativeTime(secondsBefore(44.9), now, english), justNow);
    // An hour in the future also reads as just now.
    EXPECT_EQ(relativeTime(secondsBefore(-3600), now, english), justNow);
    // 45 seconds is the first age that names seconds.
    EXPECT_EQ(relativeTime(secondsBefore(45), now, english), "45 sec. ago");
}

// One age in seconds with its expected phrase in each language.
struct AgeCase {
    double seconds;
    const char* english;
    const char* russian;
    const char* azerbaijani;
};

TEST(RelativeTime, NamesTheLargestWholeUnitInEachLanguage) {
    // Each age lies inside a unit, so only the largest whole unit counts: 5 × 60 + 59 is 5 min.,
    // 15 days 2 wk., 100 days 3 mo., 800 days 2 yr.
    const AgeCase cases[] = {
        {59, "59 sec. ago", "59 сек. назад", "59 saniyə öncə"},
        {5 * 60 + 59, "5 min. ago", "5 мин. назад", "5 dəqiqə öncə"},
        {3 * 3600, "3 hr. ago", "3 ч назад", "3 saat öncə"},
        {2 * 86400, "2 days ago", "2 дн. назад", "2 gün öncə"},
        {15 * 86400, "2 wk. ago", "2 нед. назад", "2 həftə öncə"},
        {100 * 86400, "3 mo. ago", "3 мес. назад", "3 ay öncə"},
        {800 * 86400, "2 yr. ago", "2 г. назад", "2 il öncə"},
    };
    const LocalizationTable english = testing::shippedTable("en");
    const LocalizationTable russian = testing::shippedTable("ru");
    const LocalizationTable azerbaijani = testing::shippedTable("az");
    for (const AgeCase& c : cases) {
        // Labels a failure with the age it came from.
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(relativeTime(secondsBefore(c.seconds), now, english), c.english);
        EXPECT_EQ(relativeTime(secondsBefore(c.seconds), now, russian), c.russian);
        EXPECT_EQ(relativeTime(secondsBefore(c.seconds), now, azerbaijani), c.azerbaijani);
    }
}

// Every caller puts the age inside a sentence ("Updated …", "Folder · …").
TEST(RelativeTime, ReadsInLowerCaseInsideASentenceInEveryLanguage) {
    for (const char* language : {"ru", "az", "en"}) {
        const LocalizationTable table = testing::shippedTable(language);
        // The numbered ages begin with a digit, which is never upper case; the check bites mainly
        // on the just-now text of each language.
        for (const double seconds : {0.0, 5.0 * 60, 3.0 * 3600}) {
            const QString text = QString::fromStdString(relativeTime(secondsBefore(seconds), now, table));
            // front() on an empty string is undefined, so emptiness must fail first.
            ASSERT_FALSE(text.isEmpty());
            EXPECT_FALSE(text.front().isUpper()) << language << ": " << text.toStdString();
        }
    }
}

}  // namespace
}  // namespace orvel::app
