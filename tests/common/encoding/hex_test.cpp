#include "common/encoding/hex.h"

#include <gtest/gtest.h>

namespace orvel::test {
namespace {

TEST(Hex, GivesTwoLowerCaseDigitsPerByte) {
    EXPECT_EQ(Hex::encode(std::string_view()), "");
    EXPECT_EQ(Hex::encode(std::string_view("a/\x00\xff", 4)), "612f00ff");
}

TEST(Hex, ReadsBackWhatItWroteAndNothingElse) {
    const std::string bytes("a/\x00\xff", 4);
    EXPECT_EQ(Hex::decode(Hex::encode(bytes)), bytes);
    EXPECT_EQ(Hex::decode("612F00FF"), bytes);
    EXPECT_EQ(Hex::decode(""), std::string());
    for (const char* text : {"6", "6g", "../", "61 2f"}) EXPECT_EQ(Hex::decode(text), std::nullopt) << text;
}

}  // namespace
}  // namespace orvel::test
