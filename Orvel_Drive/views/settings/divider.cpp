/*
 * Keeps a fixed one-pixel height and stretches to the width it is given; paintEvent fills the
 * whole rect with the palette's border colour.
 */
#include "Orvel_Drive/views/settings/divider.h"

#include <QPainter>

#include "Orvel_Drive/views/components/palette.h"

namespace orvel::app {

Divider::Divider(QWidget* parent) : QWidget(parent) {
    setObjectName("divider");
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Divider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Palette::border(palette()));
}

}  // namespace orvel::app
