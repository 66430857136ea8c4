/*
 * Supplies the shared colours: four fixed ones, each parsed from a hex string once and returned by
 * reference, and palette-dependent ones made from the palette's WindowText colour at a set opacity
 * through withOpacity.
 */
#include "Orvel_Drive/views/components/palette.h"

#include <algorithm>
#include <cmath>

#include "Orvel_Drive/views/components/hex_color.h"

namespace orvel::app::Palette {

// Function-local statics: built once on first use, safely even when two
// threads get there first together.
const QColor& accent() {
    static const QColor color = parseHexColor("#2C5CFF");
    return color;
}

const QColor& ok() {
    static const QColor color = parseHexColor("#17A05D");
    return color;
}

const QColor& warning() {
    static const QColor color = parseHexColor("#F2A100");
    return color;
}

const QColor& error() {
    static const QColor color = parseHexColor("#E5484D");
    return color;
}

QColor withOpacity(QColor color, double opacity) {
    // A NaN or infinite opacity gives alpha 0 (fully transparent). Finite values are clamped, so
    // 1.7 becomes 1.0 and -0.2 becomes 0.0.
    color.setAlphaF(static_cast<float>(std::isfinite(opacity) ? std::clamp(opacity, 0.0, 1.0) : 0.0));
    return color;
}

QColor label(const QPalette& palette, double opacity) {
    return withOpacity(palette.color(QPalette::WindowText), opacity);
}

QColor secondary(const QPalette& palette) { return label(palette, 0.55); }

QColor cardFill(const QPalette& palette) { return label(palette, 0.055); }

QColor border(const QPalette& palette) { return label(palette, 0.09); }

// Unlike the helpers above, this returns the palette's Base colour as it is, keeping its own
// alpha.
QColor controlBackground(const QPalette& palette) { return palette.color(QPalette::Base); }

}  // namespace orvel::app::Palette
