#include "Orvel_Drive/views/popover/divider.h"

#include <QPainter>

#include "Orvel_Drive/views/components/palette.h"

namespace orvel::app {

Divider::Divider(double opacity, QWidget* parent) : QWidget(parent), opacity_(opacity) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Divider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The platform's separator is the label colour at about 0.1.
    painter.fillRect(rect(), Palette::label(palette(), 0.1 * opacity_));
}

}  // namespace orvel::app
