#pragma once

#include <string>
#include <string_view>

#include <QLocale>
#include <QString>

#include "platform/localization.h"

namespace orvel::app {

// UTF-8 text as a QString.
[[nodiscard]] QString qText(std::string_view utf8);

// The text of `key` in the current localisation table.
[[nodiscard]] QString localizedText(std::string_view key);

// A tool tip that shows `text` literally: tool tips are read as rich text
// whenever they look like markup, and a file name such as "<img src=...>"
// must not become an image.
[[nodiscard]] QString escapedToolTip(const QString& text);

// Button texts read "&" as the mark of a keyboard mnemonic; doubling it shows
// the character and registers no shortcut.
[[nodiscard]] QString buttonText(const QString& text);

// The locale of a localisation table's language ("ru", "az", "en").
[[nodiscard]] QLocale localeOf(const LocalizationTable& table);
// The locale of the interface's current language.
[[nodiscard]] QLocale uiLocale();

// Upper case by the rules of `locale`: Azerbaijani "i" becomes "İ".
[[nodiscard]] QString upperCased(const QString& text, const QLocale& locale);

}  // namespace orvel::app
