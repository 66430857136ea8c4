/*
 * Table tests of assignLocalNames, which turns a folder's children into a map from identifier to a
 * unique safe local name. Each NamedChild gives an identifier, the reported name, and the name it
 * had before (empty for none). Names first pass through safeComponent. Collisions are then settled
 * in identifier order with " (n)" before the extension. Previous names are kept when they are
 * still a candidate for the child's name.
 */
#include "fileprovider/host/mount/local_names.h"

#include <algorithm>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orvel::host {
namespace {

using Names = std::map<fp::ItemIdentifier, std::string>;

struct NamingCase {
    std::string description;
    std::vector<NamedChild> children;
    Names expected;
};

class LocalNamesTest : public ::testing::TestWithParam<NamingCase> {};

// Each case is checked a second time with its children reversed, which proves the result comes
// from identifiers and not from reporting order.
TEST_P(LocalNamesTest, GivesEveryChildOneUniqueSafeName) {
    const NamingCase& example = GetParam();
    EXPECT_EQ(assignLocalNames(example.children), example.expected) << example.description;
    // The order the children are reported in never changes the names.
    std::vector<NamedChild> reversed = example.children;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(assignLocalNames(reversed), example.expected) << example.description;
}

// Cases are named by index because the descriptions contain spaces and Cyrillic, which gtest does
// not allow in test names.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocalNamesTest,
    ::testing::Values(NamingCase{"distinct names stay as they are",
                                 {{"b", "Отчёт.txt", ""}, {"a", "notes.md", ""}},
                                 {{"a", "notes.md"}, {"b", "Отчёт.txt"}}},
                      NamingCase{"unsafe names go through safeComponent",
                                 {{"a", "a/b", ""}, {"b", "..", ""}, {"c", "", ""}},
                                 {{"a", "a_b"}, {"b", "_.."}, {"c", "_"}}},
                      NamingCase{"a collision is suffixed in identifier order, before the extension",
                                 {{"z", "report.txt", ""}, {"m", "report.txt", ""}, {"a", "report.txt", ""}},
                                 {{"a", "report.txt"}, {"m", "report (2).txt"}, {"z", "report (3).txt"}}},
                      NamingCase{"names that only become equal when made safe collide",
                                 {{"a", "a/b", ""}, {"b", "a_b", ""}},
                                 {{"a", "a_b"}, {"b", "a_b (2)"}}},
                      NamingCase{"a real name that looks like a suffix keeps it; the collision takes the next",
                                 {{"a", "x.txt", ""}, {"b", "x.txt", ""}, {"c", "x (2).txt", ""}},
                                 {{"a", "x.txt"}, {"b", "x (3).txt"}, {"c", "x (2).txt"}}},
                      NamingCase{"a child keeps its name when a newcomer with a smaller identifier arrives",
                                 {{"m", "report.txt", "report.txt"}, {"a", "report.txt", ""}},
                                 {{"a", "report (2).txt"}, {"m", "report.txt"}}},
                      NamingCase{"a kept suffix survives the plain name going free",
                                 {{"m", "report.txt", "report (2).txt"}},
                                 {{"m", "report (2).txt"}}},
                      NamingCase{"a renamed child drops a previous name that is no candidate of its name",
                                 {{"a", "new.txt", "old.txt"}, {"b", "old.txt", ""}},
                                 {{"a", "new.txt"}, {"b", "old.txt"}}},
                      NamingCase{"two children claiming one previous name: the smaller identifier keeps it",
                                 {{"b", "x", "x"}, {"a", "x", "x"}},
                                 {{"a", "x"}, {"b", "x (2)"}}}),
    [](const ::testing::TestParamInfo<NamingCase>& info) { return "case" + std::to_string(info.index); });

TEST(LocalNames, KeepsSuffixedNamesWithinAComponentsLength) {
    // 251 'a' bytes plus ".txt" is exactly 255, so adding " (2)" would reach 259. The second name
    // must shorten its stem to fit while still ending in " (2).txt".
    const std::string longName = std::string(251, 'a') + ".txt";  // 255 bytes
    const Names names = assignLocalNames({{"a", longName, ""}, {"b", longName, ""}});
    ASSERT_EQ(names.size(), 2u);
    EXPECT_NE(names.at("a"), names.at("b"));
    for (const auto& entry : names) EXPECT_LE(entry.second.size(), 255u) << entry.first;
    EXPECT_THAT(names.at("b"), ::testing::EndsWith(" (2).txt"));
}

}  // namespace
}  // namespace orvel::host
