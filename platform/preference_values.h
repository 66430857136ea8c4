#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace orvel {

// One value of a preferences file. Lists and objects are kept whole, so a
// program that rewrites the file keeps values it does not know.
struct PreferenceValue {
    using List = std::vector<PreferenceValue>;
    using Object = std::vector<std::pair<std::string, PreferenceValue>>;

    std::variant<std::nullptr_t, bool, std::int64_t, double, std::string, List, Object> value = nullptr;

    bool operator==(const PreferenceValue& other) const = default;
};

// The top-level object of a preferences file, by key.
using PreferenceEntries = std::map<std::string, PreferenceValue, std::less<>>;

// The entries of a preferences file's text; text that is not a JSON object
// gives no entries. Of repeated keys the last wins.
[[nodiscard]] PreferenceEntries parsePreferenceEntries(std::string_view text);

// Compact JSON text of `entries`, keys in ascending order.
[[nodiscard]] std::string serializePreferenceEntries(const PreferenceEntries& entries);

}  // namespace orvel
