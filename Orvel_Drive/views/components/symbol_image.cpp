/*
 * A square widget of fixed size that paints one tinted symbol, taken from symbolPixmap for its
 * name, size and the widget's device pixel ratio.
 */
#include "Orvel_Drive/views/components/symbol_image.h"

#include <QPainter>

#include "Orvel_Drive/views/components/symbol.h"

namespace orvel::app {

SymbolImage::SymbolImage(const QString& symbol, int pixels, const QColor& tint, QWidget* parent)
    : QWidget(parent), symbol_(symbol), pixels_(std::max(1, pixels)), tint_(tint) {
    setFixedSize(pixels_, pixels_);
    setAttribute(Qt::WA_TranslucentBackground);
}

void SymbolImage::setSymbol(const QString& symbol) {
    // The symbol and tint setters skip the repaint when the value is unchanged.
    if (symbol == symbol_) return;
    symbol_ = symbol;
    update();
}

void SymbolImage::setTint(const QColor& tint) {
    if (tint == tint_) return;
    tint_ = tint;
    update();
}

void SymbolImage::setPixels(int pixels) {
    pixels_ = std::max(1, pixels);
    setFixedSize(pixels_, pixels_);
    update();
}

void SymbolImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The widget's device pixel ratio is passed along with the logical size, so the pixmap can
    // match the screen's density.
    const QPixmap pixmap = symbolPixmap(symbol_, pixels_, tint_, devicePixelRatioF());
    painter.drawPixmap(QPointF(0, 0), pixmap);
}

}  // namespace orvel::app
