/*
 * Small conversions between UTF-8 text, localisation tables and the Qt strings and locales that
 * widgets use.
 */
#include "Orvel_Drive/views/components/ui_text.h"

#include <QTextDocument>

namespace orvel::app {

QString qText(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

QString localizedText(std::string_view key) { return qText(localized(key)); }

QString escapedToolTip(const QString& text) {
    // An empty text gives an empty tool tip, so none is shown, instead of an empty paragraph.
    if (text.isEmpty()) return {};
    // Wrapped in a paragraph so the escaped entities are always read as rich text.
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

QString buttonText(const QString& text) {
    QString doubled = text;
    // Each & becomes &&: "R&D" becomes "R&&D", which the button shows as "R&D".
    doubled.replace(QLatin1Char('&'), QLatin1String("&&"));
    return doubled;
}

QLocale localeOf(const LocalizationTable& table) {
    // A table with no language falls back to English.
    return table.language().empty() ? QLocale(QLocale::English) : QLocale(qText(table.language()));
}

QLocale uiLocale() { return localeOf(LocalizationTable::current()); }

QString upperCased(const QString& text, const QLocale& locale) { return locale.toUpper(text); }

}  // namespace orvel::app
