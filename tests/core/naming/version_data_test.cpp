/*
 * Checks that VersionData stores a 64-bit version as its decimal text and reads back only strict
 * decimal integers that fit.
 */
#include "core/naming/version_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace orvel {
namespace {

constexpr auto int64Min = std::numeric_limits<std::int64_t>::min();
constexpr auto int64Max = std::numeric_limits<std::int64_t>::max();

TEST(VersionData, EncodesDecimalTextAndDecodesItBack) {
    struct Case {
        std::int64_t version;
        const char* bytes;
    };
    const std::vector<Case> cases = {
        {0, "0"}, {42, "42"}, {-7, "-7"}, {int64Max, "9223372036854775807"}, {int64Min, "-9223372036854775808"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VersionData::encode(c.version), c.bytes);
        EXPECT_EQ(VersionData::decode(VersionData::encode(c.version)), c.version) << c.bytes;
    }
    // Steps from INT64_MIN by 977e15 across the whole range. Stopping below INT64_MAX minus the
    // step keeps v + step from overflowing.
    for (std::int64_t v = int64Min; v < int64Max - 977'000'000'000'000'000; v += 977'000'000'000'000'000) {
        EXPECT_EQ(VersionData::decode(VersionData::encode(v)), v);
    }
}

TEST(VersionData, DecodesOnlyStrictDecimalIntegers) {
    // An explicit plus sign, negative zero and leading zeros are accepted. Whitespace, bare or
    // doubled signs, other notations, values outside the 64-bit range and non-ASCII bytes give
    // nullopt.
    EXPECT_EQ(VersionData::decode("+12"), 12);
    EXPECT_EQ(VersionData::decode("-0"), 0);
    EXPECT_EQ(VersionData::decode("007"), 7);

    for (const char* bytes : {"12a", "", " 12", "12 ", "+", "-", "++1", "+-1", "1.0", "1e3", "0x10",
                              "9223372036854775808", "-9223372036854775809", "\xEF\xBC\x91", "1\xFF"}) {
        EXPECT_EQ(VersionData::decode(bytes), std::nullopt) << bytes;
    }
}

}  // namespace
}  // namespace orvel
