/*
 * Tests popoverPosition, which places a popover below an icon on a top panel or above one on a
 * bottom panel. With an empty icon rectangle it places it at the cursor. In every case the result
 * is clamped inside the screen.
 */
#include "Orvel_Drive/app/popover_placement.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvel::app {
namespace {

TEST(PopoverPosition, SitsByTheTrayIconOrTheCursorInsideTheScreen) {
    const QRect screen(0, 0, 1920, 1080);
    const QSize size(368, 500);
    struct Case {
        const char* what;
        QRect anchor;
        QPoint cursor;
        QPoint expected;
    };
    // Under a top icon: x = centre 911 − half width 184 = 727, y = icon bottom 24 + 4 = 28. Above
    // a bottom icon: y = 1056 − 500 − 4 = 552. At the cursor (1000, 10): x = 816, y = 14. Clamping
    // caps x at 1920 − 368 = 1552 and y at 1080 − 500 = 580.
    const std::vector<Case> cases{
        {"under an icon of a top panel, centred", QRect(900, 0, 24, 24), {}, {727, 28}},
        {"above an icon of a bottom panel", QRect(900, 1056, 24, 24), {}, {727, 552}},
        {"an icon at the right edge keeps the popover on screen", QRect(1900, 0, 20, 24), {}, {1552, 28}},
        {"an icon at the left edge keeps the popover on screen", QRect(0, 0, 20, 24), {}, {0, 28}},
        {"no geometry: at the cursor", QRect(), {1000, 10}, {816, 14}},
        {"no geometry: a cursor at the bottom-right corner is clamped", QRect(), {1919, 1079}, {1552, 580}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(popoverPosition(c.anchor, c.cursor, size, screen), c.expected) << c.what;
    }
}

// The popover is wider and taller than this 300 by 200 screen, and the result is the screen's
// top-left corner (100, 50).
TEST(PopoverPosition, LargerThanTheScreenKeepsItsTopLeftVisible) {
    const QRect screen(100, 50, 300, 200);
    EXPECT_EQ(popoverPosition(QRect(), {390, 240}, QSize(368, 500), screen), QPoint(100, 50));
}

}  // namespace
}  // namespace orvel::app
