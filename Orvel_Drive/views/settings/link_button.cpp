/*
 * A flat link button that paints its own label_ in the accent colour instead of the button text,
 * which holds the label in button-text form.
 */
#include "Orvel_Drive/views/settings/link_button.h"

#include <QPainter>

#include "Orvel_Drive/views/components/palette.h"
#include "Orvel_Drive/views/components/ui_font.h"
#include "Orvel_Drive/views/components/ui_text.h"

namespace orvel::app {

LinkButton::LinkButton(const QString& label, QWidget* parent) : QAbstractButton(parent), label_(label) {
    setText(buttonText(label));
    setAccessibleName(label);
    setFont(uiFont(12.5));
    setCursor(Qt::PointingHandCursor);
    // Focus comes only from the Tab key, not from a click.
    setFocusPolicy(Qt::TabFocus);
}

QSize LinkButton::sizeHint() const { return fontMetrics().size(Qt::TextSingleLine, label_) + QSize(2, 2); }

void LinkButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    // While pressed, the label dims to 70% of the accent's opacity.
    painter.setPen(isDown() ? Palette::withOpacity(Palette::accent(), 0.7) : Palette::accent());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, label_);
}

}  // namespace orvel::app
