/*
 * Keeps the full text and the elision mode. displayedText cuts the text to the current width in
 * the current font on demand, and painting, the tool tip and the properties all read it. Each
 * change that can move the cut (text, size, font) refreshes the tool tip, which is set only while
 * the text is shortened.
 */
#include "Orvel_Drive/views/components/elided_label.h"

#include <cmath>

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include "Orvel_Drive/views/components/ui_text.h"

namespace orvel::app {

ElidedLabel::ElidedLabel(const QString& text, Qt::TextElideMode mode, QWidget* parent)
    : QWidget(parent), text_(text), mode_(mode) {
    // The vertical policy is fixed because the label is always one font height tall.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(text);
    updateToolTip();
}

QString ElidedLabel::displayedText() const { return fontMetrics().elidedText(text_, mode_, width()); }

void ElidedLabel::setText(const QString& text) {
    // An unchanged text returns early and costs no relayout or repaint.
    if (text == text_) return;
    text_ = text;
    setAccessibleName(text);
    // The size hint follows the text's width, so the layout must ask again.
    updateGeometry();
    updateToolTip();
    update();
}

void ElidedLabel::setTextColor(const QColor& color) {
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, color);
    setPalette(colors);
}

// Rounded up, and a pixel more: eliding measures in fractions of a pixel.
QSize ElidedLabel::sizeHint() const {
    const double advance = QFontMetricsF(font()).horizontalAdvance(text_);
    return {static_cast<int>(std::ceil(advance)) + 1, fontMetrics().height()};
}

QSize ElidedLabel::minimumSizeHint() const { return {0, fontMetrics().height()}; }

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    // QPainter::drawText never reads markup, whatever the text holds.
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, displayedText());
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The width decides whether the text is cut, so every resize rechecks the tool tip.
    updateToolTip();
}

void ElidedLabel::changeEvent(QEvent* event) {
    // A new font moves both the size hint and the point where the text is cut.
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        updateToolTip();
    }
    QWidget::changeEvent(event);
}

// elidedText gives the text back unchanged when it fits, so inequality means it was shortened.
void ElidedLabel::updateToolTip() { setToolTip(displayedText() == text_ ? QString() : escapedToolTip(text_)); }

}  // namespace orvel::app
