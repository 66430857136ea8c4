/*
 * Places the popover from the tray item's geometry, or from the cursor when the tray gives none.
 * It then clamps the corner onto the available screen, treating each axis with the same rule.
 */
#include "Orvel_Drive/app/popover_placement.h"

#include <algorithm>

namespace orvel::app {
namespace {

constexpr int gap = 4;

// Example: a screen with left 0 and width 1000 and a frame 300 wide give highest 700, so a start
// of 850 becomes 700. A frame 1200 wide gives highest max(0, -200) = 0, pinning it to the left
// edge.
int clampedInto(int start, int length, int lowest, int extent) {
    // A popover larger than the screen keeps its top or left edge visible.
    const int highest = std::max(lowest, lowest + extent - length);
    return std::clamp(start, lowest, highest);
}

}  // namespace

QPoint popoverPosition(const QRect& anchor, const QPoint& cursor, const QSize& size, const QRect& screen) {
    QPoint corner;
    if (anchor.isValid() && !anchor.isEmpty()) {
        const int x = anchor.center().x() - size.width() / 2;
        // The item counts as being in the upper half when its centre lies above the screen's
        // centre. QRect::bottom() is inclusive, hence the +1 before the gap.
        const bool below = anchor.center().y() < screen.center().y();
        const int y = below ? anchor.bottom() + 1 + gap : anchor.top() - gap - size.height();
        corner = {x, y};
    } else {
        // Centred horizontally on the cursor, just below it.
        corner = {cursor.x() - size.width() / 2, cursor.y() + gap};
    }
    return keptOnScreen(QRect(corner, size), screen);
}

QPoint keptOnScreen(const QRect& frame, const QRect& screen) {
    return {clampedInto(frame.left(), frame.width(), screen.left(), screen.width()),
            clampedInto(frame.top(), frame.height(), screen.top(), screen.height())};
}

}  // namespace orvel::app
