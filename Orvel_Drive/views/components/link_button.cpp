/*
 * A link-styled button: pointing-hand cursor, an accent label that drops to 60% opacity while
 * pressed, and no background.
 */
#include "Orvel_Drive/views/components/link_button.h"

#include "Orvel_Drive/views/components/palette.h"

namespace orvel::app {

LinkButton::LinkButton(const QString& label, QWidget* parent) : StyledButton(parent) {
    setLabel(label);
    setCursor(Qt::PointingHandCursor);
}

QColor LinkButton::labelColor() const {
    return isDown() ? Palette::withOpacity(Palette::accent(), 0.6) : Palette::accent();
}

}  // namespace orvel::app
