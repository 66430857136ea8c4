#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

// Symbols: the views name their pictures by symbol names ("checkmark",
// "pause.fill", "folder") and draw them from the desktop's freedesktop icon
// theme, tinted in one colour; a symbol the theme lacks is drawn by hand.
namespace orvel::app {

// The freedesktop icon names that stand for `symbol`, best first; empty when
// none does.
[[nodiscard]] QStringList freedesktopIconNames(const QString& symbol);

// Sets an icon theme when the platform names none (offscreen, bare window
// managers), so that theme look-ups have somewhere to look.
void ensureIconTheme();

// Whether the icon theme has a picture for `symbol`.
[[nodiscard]] bool hasThemeIcon(const QString& symbol);

// `symbol` in `tint`, `pixels` wide and high in device-independent pixels.
[[nodiscard]] QPixmap symbolPixmap(const QString& symbol, int pixels, const QColor& tint, double devicePixelRatio = 1);

// Draws the hand-made glyph of `symbol` into `box` in `tint`; a symbol
// without a glyph of its own is drawn as a dot.
void drawSymbolGlyph(QPainter& painter, const QRectF& box, const QString& symbol, const QColor& tint);

}  // namespace orvel::app
