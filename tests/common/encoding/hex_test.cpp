#include "common/encoding/hex.h"

#include <gtest/gtest.h>

namespace orvel::test {
namespace {

TEST(Hex, GivesTwoLowerCaseDigitsPerByte) {
    EXPECT_EQ(Hex::encode(std::string_view()), "");
    EXPECT_EQ(Hex::encode(std::string_view("a/\x00\xff", 4)), "612f00ff");
}

}  // namespace
}  // namespace orvel::test
