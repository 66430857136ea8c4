/*
 * Tracks hover itself through enter, leave and hide events. It paints a circle in the label
 * colour, its opacity taken from the pressed and hover states. hitButton limits clicks to the
 * circle inscribed in the button.
 */
#include "Orvel_Drive/views/components/icon_button.h"

#include <QPainter>

#include "Orvel_Drive/views/components/palette.h"
#include "Orvel_Drive/views/components/ui_font.h"

namespace orvel::app {

IconButton::IconButton(const QString& symbol, QWidget* parent) : StyledButton(parent) {
    setSymbol(symbol);
    setFixedSize(26, 26);
}

double IconButton::backgroundOpacity() const {
    // Pressed takes precedence over hover.
    if (isDown()) return 0.14;
    return hovered_ ? 0.08 : 0.0;
}

QFont IconButton::labelFont() const { return uiFont(13, QFont::Medium); }

void IconButton::paintBackground(QPainter& painter) {
    const double opacity = backgroundOpacity();
    // Nothing is drawn at rest.
    if (opacity <= 0) return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::label(palette(), opacity));
    painter.drawEllipse(QRectF(rect()));
}

bool IconButton::hitButton(const QPoint& position) const {
    const QPointF offset = QPointF(position) - QRectF(rect()).center();
    const double radius = std::min(width(), height()) / 2.0;
    // Compares the squared distance from the centre with the squared radius. On 26 × 26 the corner
    // (0,0) is about 18.4 from (13,13), outside the radius of 13, so corners take no click.
    return offset.x() * offset.x() + offset.y() * offset.y() <= radius * radius;
}

void IconButton::setHovered(bool hovered) {
    // Repaints only when the state actually changes.
    if (hovered == hovered_) return;
    hovered_ = hovered;
    update();
}

void IconButton::enterEvent(QEnterEvent* event) {
    setHovered(true);
    StyledButton::enterEvent(event);
}

void IconButton::leaveEvent(QEvent* event) {
    setHovered(false);
    StyledButton::leaveEvent(event);
}

// A hidden button gets no leave event; it must not come back highlighted.
void IconButton::hideEvent(QHideEvent* event) {
    setHovered(false);
    StyledButton::hideEvent(event);
}

}  // namespace orvel::app
