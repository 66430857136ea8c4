/*
 * Loads the bundle's per-language JSON string tables and picks which language to use.
 * localizationLanguage turns each preferred tag into a lower-case language code and checks it with
 * exists; current then loads that language's table once into a function-local static that every
 * later localized call reads. Any read or parse failure gives an empty table, so text falls back
 * to returning the key itself.
 */
#include "platform/localization.h"

#include <system_error>

#include "common/files/atomic_file.h"
#include "common/files/path_component.h"
#include "common/json/json_reader.h"
#include "common/text/ascii.h"
#include "platform/preferred_languages.h"

namespace orvel {
namespace {

// Builds the path without checking the language; callers go through exists, which rejects unsafe
// names first.
std::filesystem::path tablePath(const Bundle& bundle, std::string_view language) {
    return bundle.resource("localization") / (std::string(language) + ".json");
}

// "az-AZ" → "az": the table names use lower-case language codes.
std::string languageCode(std::string_view tag) { return ascii::lowercased(tag.substr(0, tag.find('-'))); }

}  // namespace

bool LocalizationTable::exists(const Bundle& bundle, std::string_view language) {
    // The language must be a single safe path component, so a tag such as "../x" cannot reach
    // outside the localization folder; an empty bundle folder means there is nowhere to look.
    if (!isSafePathComponent(language) || bundle.folder().empty()) return false;
    std::error_code error;
    // The error_code overload makes a missing or unreadable path answer false instead of throwing.
    return std::filesystem::is_regular_file(tablePath(bundle, language), error);
}

LocalizationTable LocalizationTable::load(const Bundle& bundle, std::string_view language) {
    LocalizationTable table;
    table.language_ = std::string(language);
    // The language is recorded even when the table stays empty, so language() reports what was
    // asked for.
    if (!exists(bundle, language)) return table;
    try {
        std::optional<std::string> text = readFileIfPresent(tablePath(bundle, language));
        if (!text) return table;
        json::Document document = json::Document::parse(*text);
        json::Value root = document.root();
        if (!root.isObject()) return table;
        for (auto [key, value] : root.object()) {
            if (value.isString()) table.texts_.insert_or_assign(std::string(key), value.string());
        }
    } catch (const std::system_error&) {
        // A partly filled table is dropped so callers never see half a table.
        table.texts_.clear();
    } catch (const json::DecodeError&) {
        table.texts_.clear();
    }
    return table;
}

const LocalizationTable& LocalizationTable::current() {
    // A static local is initialised once and thread-safe; a changed language choice applies only
    // from the next start.
    static const LocalizationTable table = [] {
        const Bundle& bundle = Bundle::main();
        return load(bundle, localizationLanguage(bundle, preferredLanguages(bundle)));
    }();
    return table;
}

std::string LocalizationTable::text(std::string_view key) const {
    auto found = texts_.find(key);
    return found == texts_.end() ? std::string(key) : found->second;
}

std::string localizationLanguage(const Bundle& bundle, const std::vector<std::string>& preferred) {
    for (const std::string& tag : preferred) {
        // "az-AZ" gives "az"; "pt-BR" and "pt-PT" both give "pt", so the first of them wins.
        std::string code = languageCode(tag);
        if (LocalizationTable::exists(bundle, code)) return code;
    }
    // Only here and in the loop is exists checked; the final "en" is returned unchecked and may
    // load an empty table.
    if (auto region = bundle.string("CFBundleDevelopmentRegion");
        region && LocalizationTable::exists(bundle, *region)) {
        return *region;
    }
    return "en";
}

std::string localized(std::string_view key) { return LocalizationTable::current().text(key); }

}  // namespace orvel
