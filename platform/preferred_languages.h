#pragma once

#include <string>
#include <vector>

#include "platform/bundle.h"

namespace orvel {

// The preference key under which the application keeps the user's choice
// of interface language: a list of language tags, first choice first.
inline constexpr const char* languagesPreferenceKey = "AppleLanguages";

// Stands in for the user's preferred languages, as language tags ("az-AZ",
// "en"): the non-empty text list under `languagesPreferenceKey` in the
// application's own preferences (the suite named by the bundle identifier);
// otherwise the session's locale variables (LANGUAGE, then LC_ALL,
// LC_MESSAGES or LANG), skipping the "C" and "POSIX" locales. May be empty.
[[nodiscard]] std::vector<std::string> preferredLanguages(const Bundle& bundle);

}  // namespace orvel
