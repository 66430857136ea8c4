/*
 * Paints a checkable button as a pill-shaped track, in the accent colour when checked and a faint
 * label colour otherwise (darker while pressed). A white circle sits 2 pixels inside the right end
 * when checked and the left end when not. The size is fixed to sizeHint at construction.
 */
#include "Orvel_Drive/views/components/switch_button.h"

#include <QPainter>
#include <QPainterPath>

#include "Orvel_Drive/views/components/palette.h"

namespace orvel::app {

SwitchButton::SwitchButton(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(sizeHint());
}

void SwitchButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(0.45);
    const QRectF track(rect());
    const double radius = track.height() / 2;
    QPainterPath shape;
    shape.addRoundedRect(track, radius, radius);
    painter.fillPath(shape, isChecked() ? Palette::accent() : Palette::label(palette(), isDown() ? 0.24 : 0.16));

    const double inset = 2;
    // At 32×18 the knob is 18-4 = 14 across, so when checked it starts at 32-2-14 = 16.
    const double knob = track.height() - 2 * inset;
    const double x = isChecked() ? track.right() - inset - knob : track.left() + inset;
    painter.setPen(QPen(Palette::label(palette(), 0.12), 0.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + inset, knob, knob));
}

}  // namespace orvel::app
