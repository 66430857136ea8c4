#include <gtest/gtest.h>

#include "core/recents/initials.h"

namespace orvel {
namespace {

TEST(InitialsOf, TakesTwoWordsOrTwoCharactersOfTheLocalPart) {
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {std::nullopt, "?"},
        {"", "?"},
        {"@@@", "?"},
        {"anna.lee@example.com", "AL"},
        {"j_doe-x@example.com", "JD"},
        {"maria@example.com", "MA"},
        {"x@example.com", "X"},
        {"@@bob+work@example.com", "BW"},  // empty parts are dropped
        {"..a@x", ".."},                   // one word: the first two characters of the part
        {"Ivan Petrov", "IV"},             // spaces do not split words
        {"straße@example.com", "ST"},
        {"ßa@x", "SSA"},                         // full case mapping
        {"e\xCC\x81mile.zola@x", "E\xCC\x81Z"},  // a character with its combining accent counts once
        {"👩‍💻dev@x", "👩‍💻D"},
        {"\xFF\xFE@x", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // invalid bytes never crash
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(Initials::of(text), expected) << text.value_or("<none>");
}

TEST(InitialsColor, HashesTheScalarsIntoThePalette) {
    const std::pair<std::optional<std::string>, std::string_view> cases[] = {
        {std::nullopt, "#3E7C17"},
        {"", "#3E7C17"},
        {"a", "#00A389"},                          // h = 7 * 31 + 97 = 314, entry 2
        {"ab", "#2C5CFF"},                         // h = 314 * 31 + 98 = 9832, entry 0
        {"\xC3\xA9", "#00A389"},                   // composed é, one scalar: h = 450
        {"e\xCC\x81", "#E5484D"},                  // e and a combining accent, two scalars: h = 10627
        {"\xF0\x9F\x98\x80", "#7C4DFF"},           // one scalar above U+FFFF, not two UTF-16 units
        {"maria.petrova@example.com", "#0B8BD9"},  // wraps around 2^32 many times
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(Initials::colorHex(text), expected) << text.value_or("<none>");
}

}  // namespace
}  // namespace orvel
