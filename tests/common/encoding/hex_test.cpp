/*
 * Checks the hex codec. Encoding turns each byte into two lower-case digits. Decoding accepts
 * either case and rejects odd lengths or non-digits. Single-digit values are probed at the edges
 * of each digit range.
 */
#include "common/encoding/hex.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace orvel::test {
namespace {

TEST(Hex, GivesTwoLowerCaseDigitsPerByte) {
    // An empty input encodes to an empty string, so no prefix or separator is added.
    EXPECT_EQ(Hex::encode(std::string_view()), "");
    // The explicit length 4 keeps the embedded NUL byte. Bytes are written in order: 'a' gives 61,
    // '/' gives 2f, NUL gives 00.
    EXPECT_EQ(Hex::encode(std::string_view("a/\x00\xff", 4)), "612f00ff");
}

TEST(Hex, ReadsBackWhatItWroteAndNothingElse) {
    const std::string bytes("a/\x00\xff", 4);
    EXPECT_EQ(Hex::decode(Hex::encode(bytes)), bytes);
    EXPECT_EQ(Hex::decode("612F00FF"), bytes);
    EXPECT_EQ(Hex::decode(""), std::string());
    // An odd length such as "6", a non-digit such as 'g', path-like text and an embedded space
    // each give nullopt rather than a partial result.
    for (const char* text : {"6", "6g", "../", "61 2f"}) EXPECT_EQ(Hex::decode(text), std::nullopt) << text;
}

// The characters on either side of each digit range are not digits.
TEST(Hex, DigitValuesInEitherCaseAndNothingBesideThem) {
    // Each pair holds a character and the value digitValue must return, with nullopt for
    // non-digits; '\0' checks that the terminator byte is not a digit.
    const std::pair<char, std::optional<std::uint8_t>> cases[] = {
        {'0', 0},
        {'9', 9},
        {'a', 10},
        {'f', 15},
        {'A', 10},
        {'F', 15},
        {'/', std::nullopt},
        {':', std::nullopt},
        {'`', std::nullopt},
        {'g', std::nullopt},
        {'@', std::nullopt},
        {'G', std::nullopt},
        {'\0', std::nullopt},
    };
    for (const auto& [digit, value] : cases) EXPECT_EQ(Hex::digitValue(digit), value) << digit;
}

}  // namespace
}  // namespace orvel::test
