#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

// Symbols: the views name their pictures by symbol names ("checkmark",
// "pause.fill", "folder") and draw them from the desktop's freedesktop icon
// theme, tinted in one colour; a symbol the theme lacks is drawn by hand.
// Tests: tests/Orvel_Drive/views/components/symbols_test.cpp.
namespace orvel::app {

// The freedesktop icon name that stands for `symbol` ("checkmark" →
// "object-select"); its "-symbolic" variant is drawn. Empty when none does.
[[nodiscard]] QString freedesktopIconName(const QString& symbol);

// Sets an icon theme when the platform names none (offscreen, bare window
// managers), so that theme look-ups have somewhere to look.
void ensureIconTheme();

// Whether the icon theme has a one-colour picture for `symbol` that can be read.
[[nodiscard]] bool hasThemeIcon(const QString& symbol);

// `symbol` in `tint`, `pixels` wide and high in device-independent pixels.
[[nodiscard]] QPixmap symbolPixmap(const QString& symbol, int pixels, const QColor& tint, double devicePixelRatio = 1);

// Draws the hand-made glyph of `symbol` into `box` in `tint`; a symbol
// without a glyph of its own is drawn as a dot. In symbol_glyph.cpp: the
// glyphs' drawing is long and changes apart from the look-ups above.
void drawSymbolGlyph(QPainter& painter, const QRectF& box, const QString& symbol, const QColor& tint);

}  // namespace orvel::app
