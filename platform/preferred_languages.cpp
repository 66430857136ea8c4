/*
 * Works out the user's preferred language tags: a non-empty text list stored under
 * languagesPreferenceKey in the application's own suite, else tags made from the locale
 * environment variables.
 */
#include "platform/preferred_languages.h"

#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/preferences.h"

namespace orvel {
namespace {

// "az_AZ.UTF-8@latin" → "az-AZ"; none for "C", "POSIX" and empty text.
std::optional<std::string> tagOfLocale(std::string_view locale) {
    // Strips the codeset and modifier: "az_AZ.UTF-8@latin" keeps "az_AZ", which becomes "az-AZ"
    // below.
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX") return std::nullopt;
    std::string tag(locale);
    for (char& c : tag) {
        if (c == '_') c = '-';
    }
    return tag;
}

std::vector<std::string> languagesOfEnvironment() {
    std::vector<std::string> languages;
    auto add = [&languages](std::string_view locale) {
        if (auto tag = tagOfLocale(locale)) languages.push_back(*tag);
    };
    // LANGUAGE is a colon-separated list; every entry is tried in order, and empty, "C" or "POSIX"
    // entries are dropped by tagOfLocale.
    if (const char* list = std::getenv("LANGUAGE")) {
        std::string_view rest(list);
        while (!rest.empty()) {
            std::size_t colon = rest.find(':');
            add(rest.substr(0, colon));
            // With no colon left the rest becomes empty and the loop ends; "fr:de" adds "fr" then
            // "de".
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
    }
    // Only the first of these that is set and non-empty counts, and its tag is appended after any
    // LANGUAGE entries.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            add(value);
            break;
        }
    }
    return languages;
}

}  // namespace

std::vector<std::string> preferredLanguages(const Bundle& bundle) {
    // An identifier that cannot name a suite file gives no suite, so the environment is used.
    if (auto standard = Preferences::suite(bundle.identifier())) {
        auto chosen = standard->stringList(languagesPreferenceKey);
        if (chosen && !chosen->empty()) return *chosen;
    }
    return languagesOfEnvironment();
}

}  // namespace orvel
