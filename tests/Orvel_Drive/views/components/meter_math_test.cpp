/*
 * Checks the meter arithmetic. usageFraction divides used bytes by the quota and has no value for
 * a quota below one byte. meterFillWidth turns a fraction into a bar width between the bar height
 * and the full width. roundedPercent and truncatedPercent scale by 100 and keep results within
 * int64, with NaN and infinities giving 0. The clamped conversions saturate at the target type's
 * limits.
 */
#include "Orvel_Drive/views/components/meter_math.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Orvel_Drive/views/components/clamped.h"

namespace orvel::app {
namespace {

struct UsageCase {
    std::int64_t used;
    std::int64_t quota;
    // Here the meter is 300 wide and 5 high, so the smallest fill is 5.
    double fillWidth;  // of a 300 × 5 meter
    std::int64_t rounded;
    std::int64_t truncated;
};

// For 2 of 3 the fraction is 0.667, so the fill is 200, the rounded percent 67 and the truncated
// percent 66. For 1 of 200, the computed 1.5 wide is raised to the bar height of 5.
TEST(MeterMath, UsageGivesFillWidthAndPercentages) {
    const UsageCase cases[] = {
        {150, 100, 300, 150, 150},  // over quota: full bar, but the number says 150
        {95, 100, 285, 95, 95},    {90, 100, 270, 90, 90},
        {2, 3, 200, 67, 66},       {1, 200, 5, 1, 0},  // 0.5 rounds up; 1.5 wide is narrower than the bar is high
        {1, 400, 5, 0, 0},         {0, 100, 5, 0, 0},
    };
    for (const UsageCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.used) + " of " + std::to_string(c.quota));
        const std::optional<double> fraction = usageFraction(c.used, c.quota);
        ASSERT_TRUE(fraction.has_value());
        EXPECT_DOUBLE_EQ(meterFillWidth(*fraction, 300, 5), c.fillWidth);
        EXPECT_EQ(roundedPercent(*fraction), c.rounded);
        EXPECT_EQ(truncatedPercent(*fraction), c.truncated);
    }
}

TEST(MeterMath, NoUsageFractionWithoutAQuotaOfOneByte) {
    // A quota of zero or a negative quota has no fraction, while a quota of one byte is enough.
    EXPECT_EQ(usageFraction(10, 0), std::nullopt);
    EXPECT_EQ(usageFraction(0, -5), std::nullopt);
    EXPECT_EQ(usageFraction(0, 1), 0.0);
}

struct FractionCase {
    double fraction;
    double fillWidth;  // of a 300 × 4 meter
    std::int64_t truncated;
    std::int64_t rounded;
};

TEST(MeterMath, OddFractionsNeverOverflowOrLeaveTheBar) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t least = std::numeric_limits<std::int64_t>::min();
    // At a bar height of 4, NaN, both infinities and negative fractions all fill 4, while 1e300
    // fills the full 300. The percents saturate at the int64 limits for ±1e300 but give 0 for
    // infinity, and 0.005 rounds to 1 but truncates to 0.
    const FractionCase cases[] = {
        {0, 4, 0, 0},        {0.005, 4, 0, 1},     {1.2, 300, 120, 120},     {-0.5, 4, -50, -50},       {nan, 4, 0, 0},
        {infinity, 4, 0, 0}, {-infinity, 4, 0, 0}, {1e300, 300, most, most}, {-1e300, 4, least, least},
    };
    for (const FractionCase& c : cases) {
        SCOPED_TRACE(c.fraction);
        EXPECT_DOUBLE_EQ(meterFillWidth(c.fraction, 300, 4), c.fillWidth);
        EXPECT_EQ(truncatedPercent(c.fraction), c.truncated);
        EXPECT_EQ(roundedPercent(c.fraction), c.rounded);
    }
}

TEST(MeterMath, ClampedConversionsHoldToTheTargetRange) {
    // Halves round away from zero, so 11.5 gives 12 and -11.5 gives -12; ±3e9 lies outside int and
    // saturates.
    EXPECT_EQ(clampedInt(11.5), 12);
    EXPECT_EQ(clampedInt(-11.5), -12);
    EXPECT_EQ(clampedInt(3e9), std::numeric_limits<int>::max());
    EXPECT_EQ(clampedInt(-3e9), std::numeric_limits<int>::min());
    EXPECT_EQ(clampedInt(std::nan("")), 0);
    // This literal is exactly 2^63 as a double, one more than the int64 maximum, so the result
    // must saturate.
    EXPECT_EQ(clampedTruncate<std::int64_t>(9.223372036854775807e18), std::numeric_limits<std::int64_t>::max());
    // Truncation goes toward zero, so -2.9 gives -2.
    EXPECT_EQ(clampedTruncate<int>(-2.9), -2);
}

}  // namespace
}  // namespace orvel::app
