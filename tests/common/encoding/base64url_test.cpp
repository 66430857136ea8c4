/*
 * Checks Base64URL::encode against fixed byte strings and, for every length from 0 to 300, its
 * output length and alphabet.
 */
#include "common/encoding/base64url.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace orvel {
namespace {

// Short inputs show the padding left off: one byte gives two characters and two bytes give three.
TEST(Base64URL, EncodesWithURLAlphabetAndNoPadding) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        const char* text;
    };
    const std::vector<Case> cases = {
        {{}, ""},
        {{0xfb}, "-w"},
        {{0xfb, 0xff}, "-_8"},
        {{0xfb, 0xff, 0xbf}, "-_-_"},
        {{0x00, 0x01, 0xff, 0xfe}, "AAH__g"},
        {{'f', 'o', 'o', 'b', 'a', 'r'}, "Zm9vYmFy"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base64URL::encode(c.bytes), c.text) << c.text;
    }
}

// Length without padding is the ceiling of 4n/3, written as (4n+2)/3: 1 byte gives 2 characters, 2
// give 3 and 3 give 4.
TEST(Base64URL, LengthIsCeilingOfFourThirdsAndAlphabetIsURLSafe) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t n = 0; n <= 300; ++n) {
        const std::string text = Base64URL::encode(bytes);
        EXPECT_EQ(text.size(), (4 * n + 2) / 3) << n;
        EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
                  std::string::npos)
            << text;
        // Appends a byte that changes with n. The cast keeps the value modulo 256, so n=0 adds 255
        // and n=1 adds 36.
        bytes.push_back(static_cast<std::uint8_t>(n * 37 + 255));
    }
}

}  // namespace
}  // namespace orvel
