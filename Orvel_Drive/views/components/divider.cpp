/*
 * A one-pixel-high widget that stretches sideways and fills itself with the palette's border
 * colour, its alpha scaled by the stored opacity.
 */
#include "Orvel_Drive/views/components/divider.h"

#include <QPainter>

#include "Orvel_Drive/views/components/palette.h"

namespace orvel::app {

Divider::Divider(QWidget* parent) : Divider(1, parent) {}

Divider::Divider(double opacity, QWidget* parent) : QWidget(parent), opacity_(opacity) {
    setObjectName("divider");
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Divider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor line = Palette::border(palette());
    // The alpha is multiplied: 0.5 on a border at alpha 0.2 paints at 0.1.
    line.setAlphaF(static_cast<float>(line.alphaF() * opacity_));
    painter.fillRect(rect(), line);
}

}  // namespace orvel::app
