/*
 * Reads a bundle's JSON information file into a flat map of typed values, and finds the bundle
 * folder from the running executable's path. load and main never throw for a missing or broken
 * file; they give an empty dictionary instead. The typed getters return none on a type mismatch.
 */
#include "platform/bundle.h"

#include <system_error>

#include "common/files/atomic_file.h"
#include "common/json/json_reader.h"

namespace orvel {
namespace {

// This path is relative to the executable's folder, so an executable in /usr/bin looks in
// /usr/share/orvel-drive.
constexpr std::string_view installedResourceFolder = "../share/orvel-drive";

}  // namespace

Bundle Bundle::load(const std::filesystem::path& folder) {
    Bundle bundle;
    bundle.folder_ = folder;
    std::optional<std::string> text;
    try {
        // A read error and a missing file both end here. The folder is still kept, so resource
        // paths keep working.
        text = readFileIfPresent(folder / infoFileName);
    } catch (const std::system_error&) {
        return bundle;
    }
    if (!text) return bundle;
    try {
        json::Document document = json::Document::parse(*text);
        json::Value root = document.root();
        if (!root.isObject()) return bundle;
        for (auto [key, value] : root.object()) {
            // Null, arrays and objects stay monostate. Their key is still stored, so contains
            // reports them while every typed getter returns none.
            Value stored;
            if (value.isString()) {
                stored = value.string();
            } else if (value.isBool()) {
                // Integers are checked before the general number case, so whole values such as 42
                // keep their exact int64 form.
                stored = value.boolean();
            } else if (value.isInt64()) {
                stored = value.int64();
            } else if (value.isNumber()) {
                stored = value.number();
            }
            bundle.info_.insert_or_assign(std::string(key), std::move(stored));
        }
    } catch (const json::DecodeError&) {
        // A decode error can come after some keys were stored, so all partial entries are dropped.
        bundle.info_.clear();
    }
    return bundle;
}

std::optional<std::filesystem::path> Bundle::folderFor(const std::filesystem::path& executable) {
    std::filesystem::path programFolder = executable.parent_path();
    for (const auto& candidate : {programFolder, programFolder / installedResourceFolder}) {
        std::error_code error;
        // lexically_normal folds the "..", turning /usr/bin/../share/orvel-drive into
        // /usr/share/orvel-drive.
        if (std::filesystem::is_regular_file(candidate / infoFileName, error)) return candidate.lexically_normal();
    }
    return std::nullopt;
}

const Bundle& Bundle::main() {
    static const Bundle bundle = [] {
        std::error_code error;
        // The /proc/self/exe link gives the executable's real path. If it cannot be read, the
        // result is the empty bundle.
        std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
        if (error) return Bundle();
        std::optional<std::filesystem::path> folder = folderFor(executable);
        return folder ? load(*folder) : Bundle();
    }();
    return bundle;
}

std::optional<std::string> Bundle::string(std::string_view key) const {
    auto found = info_.find(key);
    if (found == info_.end()) return std::nullopt;
    if (const auto* text = std::get_if<std::string>(&found->second)) return *text;
    return std::nullopt;
}

std::optional<bool> Bundle::boolean(std::string_view key) const {
    auto found = info_.find(key);
    if (found == info_.end()) return std::nullopt;
    if (const auto* value = std::get_if<bool>(&found->second)) return *value;
    return std::nullopt;
}

std::optional<double> Bundle::number(std::string_view key) const {
    auto found = info_.find(key);
    if (found == info_.end()) return std::nullopt;
    if (const auto* value = std::get_if<std::int64_t>(&found->second)) return static_cast<double>(*value);
    if (const auto* value = std::get_if<double>(&found->second)) return *value;
    return std::nullopt;
}

std::string Bundle::identifier() const { return string("CFBundleIdentifier").value_or(""); }

std::string Bundle::appVersion() const { return string("CFBundleShortVersionString").value_or("0"); }

std::optional<std::string> Bundle::buildVersion() const { return string("CFBundleVersion"); }

}  // namespace orvel
