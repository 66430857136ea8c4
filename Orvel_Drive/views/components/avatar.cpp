/*
 * Draws a round avatar for an account: initials over a colour, both derived from the email, which
 * may be absent. setEmail recomputes them and schedules a repaint; paintEvent fills the widget's
 * square with a shaded circle and centres the initials on it.
 */
#include "Orvel_Drive/views/components/avatar.h"

#include <QLinearGradient>
#include <QPainter>

#include "Orvel_Drive/views/components/hex_color.h"
#include "Orvel_Drive/views/components/palette.h"
#include "Orvel_Drive/views/components/ui_font.h"
#include "Orvel_Drive/views/components/ui_text.h"
#include "core/recents/initials.h"

namespace orvel::app {

Avatar::Avatar(const std::optional<std::string>& email, int size, QWidget* parent) : QWidget(parent) {
    setFixedSize(size, size);
    // Leaves the corners outside the circle unpainted, so the parent shows through.
    setAttribute(Qt::WA_TranslucentBackground);
    setEmail(email);
}

void Avatar::setEmail(const std::optional<std::string>& email) {
    initials_ = qText(Initials::of(email));
    color_ = parseHexColor(Initials::colorHex(email));
    update();
}

void Avatar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(rect());
    QLinearGradient fill(circle.topLeft(), circle.bottomLeft());
    // A vertical gradient from the colour at 86% opacity at the top to the full colour at the
    // bottom.
    fill.setColorAt(0, Palette::withOpacity(color_, 0.86));
    fill.setColorAt(1, color_);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(circle);
    // The font scales with the widget: a 32-pixel avatar gets a 12.8-point font.
    painter.setFont(uiFont(0.4 * width(), QFont::DemiBold));
    painter.setPen(Qt::white);
    painter.drawText(circle, Qt::AlignCenter, initials_);
}

}  // namespace orvel::app
