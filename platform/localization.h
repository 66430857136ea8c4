#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bundle.h"

namespace orvel {

// Stands in for the bundle's localised string tables: one JSON object of
// key → text per language in "localization/<language>.json" of the bundle.
class LocalizationTable {
public:
    LocalizationTable() = default;

    // The table of `language` in `bundle`; empty when the bundle has none or
    // it is not a JSON object (entries that are not text are skipped).
    [[nodiscard]] static LocalizationTable load(const Bundle& bundle, std::string_view language);

    // Whether `bundle` holds a table for `language`.
    [[nodiscard]] static bool exists(const Bundle& bundle, std::string_view language);

    // The table of the main bundle for the user's language, read once: the
    // language applies from the next start of a program.
    [[nodiscard]] static const LocalizationTable& current();

    [[nodiscard]] const std::string& language() const noexcept { return language_; }

    // The text of `key`; the key itself when the table has no text for it.
    [[nodiscard]] std::string text(std::string_view key) const;

private:
    std::string language_;
    std::map<std::string, std::string, std::less<>> texts_;
};

// The language whose table `bundle` uses for `preferred`: the first preferred
// language with a table in the bundle, else the bundle's development region
// ("CFBundleDevelopmentRegion") when it has a table, else "en".
[[nodiscard]] std::string localizationLanguage(const Bundle& bundle, const std::vector<std::string>& preferred);

// The text of `key` in the current table.
[[nodiscard]] std::string localized(std::string_view key);

}  // namespace orvel
