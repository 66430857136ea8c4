/*
 * Fills the button's whole rectangle with a radius-8 rounded shape in the accent colour at
 * backgroundOpacity's alpha. StyledButton::paintEvent then draws the white label over this fill.
 */
#include "Orvel_Drive/views/components/primary_button.h"

#include <QPainter>
#include <QPainterPath>

#include "Orvel_Drive/views/components/palette.h"
#include "Orvel_Drive/views/components/ui_font.h"

namespace orvel::app {

PrimaryButton::PrimaryButton(const QString& label, QWidget* parent) : StyledButton(parent) { setLabel(label); }

double PrimaryButton::backgroundOpacity() const { return isDown() ? 0.8 : 1.0; }

QFont PrimaryButton::labelFont() const { return uiFont(13, QFont::DemiBold); }

void PrimaryButton::paintBackground(QPainter& painter) {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    // withOpacity replaces the accent's alpha, so a pressed button shows the accent at alpha 0.8.
    painter.fillPath(shape, Palette::withOpacity(Palette::accent(), backgroundOpacity()));
}

}  // namespace orvel::app
