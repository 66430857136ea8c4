/*
 * Makes interface fonts from the application's default font, changing only the pixel size and the
 * weight.
 */
#include "Orvel_Drive/views/components/ui_font.h"

#include <QApplication>

#include "Orvel_Drive/views/components/clamped.h"

namespace orvel::app {

QFont uiFont(double pixels, QFont::Weight weight) {
    QFont font = QApplication::font();
    // At least 1 pixel, whatever clampedInt returns for zero or negative sizes.
    font.setPixelSize(std::max(1, clampedInt(pixels)));
    font.setWeight(weight);
    return font;
}

}  // namespace orvel::app
