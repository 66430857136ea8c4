#pragma once

#include <QFont>

namespace orvel::app {

// The desktop's font at a size in pixels. Sizes are pixels, not points: a
// point size is a third larger at 96 dpi and would overflow the fixed-size
// windows. Fractional sizes round to the nearest pixel.
[[nodiscard]] QFont uiFont(double pixels, QFont::Weight weight = QFont::Normal);

}  // namespace orvel::app
