/*
 * Maps the Language enum to its stored code and picker title, and reads or writes the one-entry
 * language list in the application's preferences. For the non-system values storedLanguage reads
 * back what storeLanguage writes: storing en writes ["en"], which reads as en.
 */
#include "Orvel_Drive/views/settings/language.h"

#include <string>

#include <QTextBoundaryFinder>

#include "Orvel_Drive/views/components/ui_text.h"
#include "platform/preferred_languages.h"

namespace orvel::app {
namespace {

// The first two user-perceived characters: "e" + a combining accent is one
// character, so cutting bytes would turn "én…" into "en".
QString firstTwoCharacters(const QString& text) {
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    // Two boundary steps mark the end of the second grapheme; a text with fewer than two, such as
    // "e" or an empty one, is returned whole. For "en-US" the position lands after "n" and gives
    // "en".
    for (int count = 0; count < 2; ++count) {
        if (graphemes.toNextBoundary() < 0) return text;
    }
    return text.left(graphemes.position());
}

}  // namespace

std::string_view rawValue(Language language) noexcept {
    switch (language) {
        case Language::ru: return "ru";
        case Language::az: return "az";
        case Language::en: return "en";
        case Language::system: break;
    }
    // system, and any value outside the enum, falls through to here.
    return "system";
}

QString title(Language language) {
    switch (language) {
        case Language::ru: return QStringLiteral("Русский");
        case Language::az: return QStringLiteral("Azərbaycanca");
        case Language::en: return QStringLiteral("English");
        case Language::system: break;
    }
    return localizedText("settings.language.system");
}

Language storedLanguage(const std::optional<Preferences>& standard) {
    if (!standard) return Language::system;
    const auto list = standard->stringList(languagesPreferenceKey);
    if (!list || list->empty()) return Language::system;
    // Only the first list entry counts: ["az-AZ", "en"] reads as az.
    const QString code = firstTwoCharacters(qText(list->front()));
    for (Language language : allLanguages) {
        if (code == qText(rawValue(language))) return language;
    }
    return Language::system;
}

void storeLanguage(const Preferences& standard, Language language) {
    if (language == Language::system) {
        // Removing the list hands the choice back to the desktop's locale, and it reads back as
        // system.
        standard.remove(languagesPreferenceKey);
    } else {
        standard.setStringList(languagesPreferenceKey, {std::string(rawValue(language))});
    }
}

}  // namespace orvel::app
