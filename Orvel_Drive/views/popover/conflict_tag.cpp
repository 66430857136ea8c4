/*
 * Draws a warning-coloured label on a pale capsule of the same colour. The constructor fixes font,
 * margins, colour and size, and paintEvent fills the rounded background before the label draws its
 * text over it.
 */
#include "Orvel_Drive/views/popover/conflict_tag.h"

#include <QPainter>
#include <QPainterPath>

#include "Orvel_Drive/views/components/palette.h"
#include "Orvel_Drive/views/components/ui_font.h"

namespace orvel::app {

ConflictTag::ConflictTag(const QString& text, QWidget* parent)
    : PlainLabel(text, uiFont(9.5, QFont::DemiBold), parent) {
    setContentsMargins(5, 1, 5, 1);
    setTextColor(Palette::warning());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ConflictTag::paintEvent(QPaintEvent* event) {
    {
        // This painter is scoped so that it ends before PlainLabel paints the text on top, because
        // a widget allows only one active painter at a time.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath capsule;
        // A radius of half the height makes both ends fully round.
        const double radius = height() / 2.0;
        capsule.addRoundedRect(QRectF(rect()), radius, radius);
        painter.fillPath(capsule, Palette::withOpacity(Palette::warning(), 0.15));
    }
    PlainLabel::paintEvent(event);
}

}  // namespace orvel::app
