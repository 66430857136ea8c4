/*
 * Checks randomUUID's text form, and that 200 calls give 200 different values.
 */
#include "common/crypto/random_uuid.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace orvel {
namespace {

// Upper-case hex in 8-4-4-4-12 groups, with 4 as the version digit and 8, 9, A or B as the variant
// digit; the set catches any repeat.
TEST(RandomUUID, CanonicalUpperCaseVersion4AndFreshEachTime) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string uuid = randomUUID();
        EXPECT_THAT(uuid,
                    ::testing::MatchesRegex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}"));
        seen.insert(uuid);
    }
    EXPECT_EQ(seen.size(), 200u);
}

}  // namespace
}  // namespace orvel
