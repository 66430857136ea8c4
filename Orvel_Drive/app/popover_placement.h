#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace orvel::app {

// Where the popover's top-left corner goes: under the status item (above it
// when the item sits in the lower half of the screen, as with a bottom
// panel), centred on it; at the cursor when the tray gives no geometry.
// Always kept inside `screen`.
[[nodiscard]] QPoint popoverPosition(const QRect& anchor, const QPoint& cursor, const QSize& size, const QRect& screen);

// Where a window with the frame `frame` goes to lie inside `screen`, moved
// no further than needed; one larger than the screen keeps its top and left
// edges visible.
[[nodiscard]] QPoint keptOnScreen(const QRect& frame, const QRect& screen);

}  // namespace orvel::app
