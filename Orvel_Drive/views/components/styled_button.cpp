/*
 * Base class for buttons that measure and paint an optional symbol and a plain label themselves.
 * Subclasses supply the padding and the background, and may replace the font and colour. sizeHint
 * adds the padding to labelSize: the symbol's side, a 6-pixel gap and the text's width. paintEvent
 * draws the background, then centres that same content in the padded area, eliding text that does
 * not fit. The setters and font changes call updateGeometry so layouts ask for the new size.
 */
#include "Orvel_Drive/views/components/styled_button.h"

#include <cmath>

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include "Orvel_Drive/views/components/clamped.h"
#include "Orvel_Drive/views/components/symbol.h"
#include "Orvel_Drive/views/components/ui_text.h"

namespace orvel::app {
namespace {

constexpr int symbolSpacing = 6;

}  // namespace

StyledButton::StyledButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void StyledButton::setLabel(const QString& label) {
    label_ = label;
    // QAbstractButton's text gets buttonText's form of the label. label_ keeps the plain string,
    // which is used for measuring, painting and the accessible name.
    setText(buttonText(label));
    setAccessibleName(label);
    updateGeometry();
    update();
}

void StyledButton::setSymbol(const QString& symbol) {
    symbol_ = symbol;
    updateGeometry();
    update();
}

void StyledButton::setPlainToolTip(const QString& text) { setToolTip(escapedToolTip(text)); }

QColor StyledButton::labelColor() const { return palette().color(QPalette::WindowText); }

int StyledButton::symbolPixels() const {
    const QFont font = labelFont();
    // A font set in points reports pixelSize -1, so the metrics height stands in. A 13 px font
    // gives 13*1.15 = 14.95 before conversion, and the result is never below 8.
    const int fontPixels = font.pixelSize() > 0 ? font.pixelSize() : QFontMetrics(font).height();
    // A symbol reads as tall as the capitals of the text beside it, a little more.
    return std::max(8, clampedInt(fontPixels * 1.15));
}

QSize StyledButton::labelSize() const {
    const QFontMetrics metrics(labelFont());
    int width = 0;
    int height = 0;
    if (!symbol_.isEmpty()) {
        width = symbolPixels();
        height = symbolPixels();
    }
    if (!label_.isEmpty()) {
        // The gap is added only when a symbol comes before the text.
        if (width > 0) width += symbolSpacing;
        // Rounded up: eliding measures in fractions of a pixel.
        width += static_cast<int>(std::ceil(QFontMetricsF(labelFont()).horizontalAdvance(label_))) + 1;
        height = std::max(height, metrics.height());
    }
    return {width, height};
}

QSize StyledButton::sizeHint() const {
    const QMargins margins = padding();
    const QSize label = labelSize();
    return {label.width() + margins.left() + margins.right(), label.height() + margins.top() + margins.bottom()};
}

// The minimum equals the hint, so a layout never squeezes the button below its content plus
// padding.
QSize StyledButton::minimumSizeHint() const { return sizeHint(); }

void StyledButton::changeEvent(QEvent* event) {
    // When labelFont returns font(), a font change alters labelSize, so layouts must ask for
    // sizeHint again.
    if (event->type() == QEvent::FontChange) updateGeometry();
    QAbstractButton::changeEvent(event);
}

void StyledButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The opacity applies to everything painted after it: background, symbol and label alike.
    if (!isEnabled()) painter.setOpacity(0.45);
    paintBackground(painter);

    const QColor color = labelColor();
    const QSize label = labelSize();
    const QRect content = rect().marginsRemoved(padding());
    // The content is centred in the padded area. Content 100 wide with a label 60 wide starts x 20
    // past the left padding.
    double x = content.x() + (content.width() - label.width()) / 2.0;
    const double middle = content.y() + content.height() / 2.0;
    if (!symbol_.isEmpty()) {
        const int pixels = symbolPixels();
        painter.drawPixmap(QPointF(x, middle - pixels / 2.0),
                           symbolPixmap(symbol_, pixels, color, devicePixelRatioF()));
        x += pixels + symbolSpacing;
    }
    if (!label_.isEmpty()) {
        painter.setFont(labelFont());
        painter.setPen(color);
        const QFontMetrics metrics(labelFont());
        // The box runs from x to the content's right edge. The +1 is needed because QRect::right
        // is inclusive.
        const QRectF textBox(x, middle - metrics.height() / 2.0, content.right() + 1 - x, metrics.height());
        // Drawn from the plain label, so no character is ever taken as markup or a mnemonic.
        painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(label_, Qt::ElideRight, static_cast<int>(textBox.width())));
    }
}

}  // namespace orvel::app
