#include "platform/text_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvel {
namespace {

TEST(FormatText, FillsPlaceholdersInOrder) {
    struct Case {
        std::string_view format;
        std::vector<FormatArgument> arguments;
        std::string_view expected;
    } cases[] = {
        {"%@ of %@ used", {std::string("1 GB"), std::string("5 GB")}, "1 GB of 5 GB used"},
        {"%lld%%", {std::int64_t{42}}, "42%"},
        {"%lld files in %@", {std::int64_t{-3}, std::string("Мой диск")}, "-3 files in Мой диск"},
        {"%@ and %@", {std::string("one")}, "one and %@"},
        {"100% sure, %d %s", {std::string("unused")}, "100% sure, %d %s"},
        {"trailing %", {}, "trailing %"},
        {"%@", {std::string("%lld")}, "%lld"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatText(c.format, c.arguments), c.expected) << c.format;
}

}  // namespace
}  // namespace orvel
