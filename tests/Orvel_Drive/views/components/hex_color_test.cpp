#include "Orvel_Drive/views/components/hex_color.h"

#include <gtest/gtest.h>

namespace orvel::app {
namespace {

struct HexCase {
    const char* text;
    std::uint32_t value;
};

TEST(HexColor, ReadsTheLowTwentyFourBitsTheWayTheScannerDoes) {
    const HexCase cases[] = {
        {"#17A05D", 0x17A05D},
        {"17A05D", 0x17A05D},
        {"##17A05D##", 0x17A05D},
        {"#17a05d", 0x17A05D},
        {"#FF17A05D", 0x17A05D},  // eight digits: the first byte is no alpha
        {"#ABC", 0x000ABC},       // short forms are a number, not a CSS shorthand
        {"0x17A05D", 0x17A05D},
        {" \t17A05D", 0x17A05D},
        {"#17A05Dzz", 0x17A05D},               // reading stops at the first other character
        {"FFFFFFFFFFFFFFFFFFFF00", 0xFFFFFF},  // an overflow saturates
        {"0xZZ", 0},
        {" #17A05D", 0},  // "#" is trimmed only at the very ends
        {"#", 0},
        {"", 0},
        {"blue", 0x00000B},  // "b" is a digit; "l" ends the number
        {"green", 0},
    };
    for (const HexCase& c : cases) {
        EXPECT_EQ(hexColorValue(c.text), c.value) << c.text;
    }
}

TEST(HexColor, GivesAnOpaqueSRGBColour) {
    const QColor color = parseHexColor("#FF17A05D");
    EXPECT_EQ(color, QColor(0x17, 0xA0, 0x5D));
    EXPECT_EQ(color.alpha(), 255);
    EXPECT_EQ(color.toRgb(), color);  // held as RGB already: equality compares the colour model too
    EXPECT_EQ(parseHexColor("not a colour"), QColor(Qt::black));
}

}  // namespace
}  // namespace orvel::app
