#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/preference_values.h"

namespace orvel {

// A preferences file could not be changed.
class PreferencesError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Stands in for the platform's user preferences (the application's standard
// suite and the application-group suite): one JSON object per suite in
// $XDG_CONFIG_HOME/orvel-drive/<suite>.json. Both programs change a suite at
// the same time, so every write re-reads the file under an exclusive flock on
// "<suite>.lock" and replaces it atomically; no write loses another's key.
// Reads take no lock and see the last complete file.
class Preferences {
public:
    // The suite `name` in the user's preferences folder. None when `name`
    // cannot name a file (empty, ".", "..", holding "/" or NUL).
    [[nodiscard]] static std::optional<Preferences> suite(std::string_view name);
    // The same in `folder`.
    [[nodiscard]] static std::optional<Preferences> suite(const std::filesystem::path& folder, std::string_view name);

    // The user's preferences folder: $XDG_CONFIG_HOME/orvel-drive.
    [[nodiscard]] static std::filesystem::path defaultFolder();

    [[nodiscard]] const std::filesystem::path& file() const noexcept { return file_; }

    // Typed reads: none when the key is absent, holds another type, or the
    // file is missing or unreadable.
    [[nodiscard]] std::optional<std::string> string(std::string_view key) const;
    [[nodiscard]] std::optional<bool> boolean(std::string_view key) const;
    // Any number, integer or not.
    [[nodiscard]] std::optional<double> number(std::string_view key) const;
    // Only a number stored as an integer.
    [[nodiscard]] std::optional<std::int64_t> integer(std::string_view key) const;
    // Only a list whose entries are all text.
    [[nodiscard]] std::optional<std::vector<std::string>> stringList(std::string_view key) const;
    [[nodiscard]] bool contains(std::string_view key) const;

    // Writes; each one is a locked read-modify-write of the whole file.
    // Throw PreferencesError when the file cannot be written.
    void setString(std::string_view key, std::string_view value) const;
    void setBool(std::string_view key, bool value) const;
    void setDouble(std::string_view key, double value) const;
    void setInteger(std::string_view key, std::int64_t value) const;
    void setStringList(std::string_view key, const std::vector<std::string>& value) const;
    void remove(std::string_view key) const;

private:
    explicit Preferences(std::filesystem::path file) : file_(std::move(file)) {}

    [[nodiscard]] PreferenceEntries entries() const;
    [[nodiscard]] std::optional<PreferenceValue> value(std::string_view key) const;
    // Sets `key` to `value`, or removes it for none.
    void change(std::string_view key, std::optional<PreferenceValue> value) const;

    std::filesystem::path file_;
};

}  // namespace orvel
