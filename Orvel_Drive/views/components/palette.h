#pragma once

#include <QColor>
#include <QPalette>

// The colours every window shares. The four brand colours are fixed; the
// others follow the desktop's label colour, so they are taken from a palette
// (light and dark themes give different ones).
// Tests: tests/Orvel_Drive/views/components/pictures_test.cpp.
namespace orvel::app::Palette {

[[nodiscard]] const QColor& accent();   // #2C5CFF
[[nodiscard]] const QColor& ok();       // #17A05D
[[nodiscard]] const QColor& warning();  // #F2A100
[[nodiscard]] const QColor& error();    // #E5484D

// The label colour (WindowText) at an opacity from 0 to 1.
[[nodiscard]] QColor label(const QPalette& palette, double opacity);
// Secondary text: the label colour at 0.55.
[[nodiscard]] QColor secondary(const QPalette& palette);
// The fill of a card: the label colour at 0.055.
[[nodiscard]] QColor cardFill(const QPalette& palette);
// Hairlines around groups: the label colour at 0.09.
[[nodiscard]] QColor border(const QPalette& palette);
// The background of controls and grouped rows.
[[nodiscard]] QColor controlBackground(const QPalette& palette);

// `color` at an opacity from 0 to 1 (its own alpha is replaced).
[[nodiscard]] QColor withOpacity(QColor color, double opacity);

}  // namespace orvel::app::Palette
