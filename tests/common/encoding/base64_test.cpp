#include <gtest/gtest.h>

#include <string>

#include "common/encoding/base64.h"

namespace orvel {
namespace {

TEST(Base64, EncodesTheStandardAlphabetWithPadding) {
    // RFC 4648's vectors, and bytes that map to "+" and "/".
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xfb\xff\xbf", 3), "+/+/"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(Base64::encode(bytes), text) << text;
}

}  // namespace
}  // namespace orvel
