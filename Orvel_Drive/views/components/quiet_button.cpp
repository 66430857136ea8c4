/*
 * Paints a radius-8 rounded rectangle in the palette's label colour at a faint alpha, 0.07 or 0.14
 * while pressed. StyledButton then draws the optional symbol and the label over it.
 */
#include "Orvel_Drive/views/components/quiet_button.h"

#include <QPainter>
#include <QPainterPath>

#include "Orvel_Drive/views/components/palette.h"

namespace orvel::app {

// Delegates with an empty symbol, so labelSize makes room for the text alone.
QuietButton::QuietButton(const QString& label, QWidget* parent) : QuietButton(label, QString(), parent) {}

QuietButton::QuietButton(const QString& label, const QString& symbol, QWidget* parent) : StyledButton(parent) {
    setSymbol(symbol);
    setLabel(label);
}

double QuietButton::backgroundOpacity() const { return isDown() ? 0.14 : 0.07; }

void QuietButton::paintBackground(QPainter& painter) {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(shape, Palette::label(palette(), backgroundOpacity()));
}

}  // namespace orvel::app
