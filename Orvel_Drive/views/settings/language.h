#pragma once

#include <array>
#include <optional>
#include <string_view>

#include <QString>

#include "platform/preferences.h"

namespace orvel::app {

// The interface languages the settings offer. `system` leaves the choice to
// the desktop's locale; the others are stored for the application alone and
// take effect at its next start.
enum class Language { system, ru, az, en };

inline constexpr std::array<Language, 4> allLanguages{Language::system, Language::ru, Language::az, Language::en};

// "system", "ru", "az", "en".
[[nodiscard]] std::string_view rawValue(Language language) noexcept;

// The picker's entry: each language by its own name, so a user who cannot
// read the current one still finds theirs; `system` in the current language.
[[nodiscard]] QString title(Language language);

// The language stored in the application's own preferences: the first entry
// of the language list cut to its first two characters. Anything else (no
// preferences, no list, a value that is not a list of texts, an empty list,
// a language we have no table for) reads as `system`.
[[nodiscard]] Language storedLanguage(const std::optional<Preferences>& standard);

// Stores a one-entry list with the language, or removes the list for
// `system`. Throws PreferencesError when the file cannot be written.
void storeLanguage(const Preferences& standard, Language language);

}  // namespace orvel::app
