#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace orvel {

// Stands in for the application bundle: its read-only information dictionary
// ("Info.json") and the folder of its resources, installed beside the programs.
class Bundle {
public:
    // The name of the information file inside a bundle folder.
    static constexpr std::string_view infoFileName = "Info.json";

    // A bundle without information or resources.
    Bundle() = default;

    // The bundle in `folder`. A missing or unreadable information file, or one
    // that is not a JSON object, gives an empty dictionary.
    [[nodiscard]] static Bundle load(const std::filesystem::path& folder);

    // The bundle of the running program, found once relative to the
    // executable: its own folder when that holds the information file, else
    // "../share/orvel-drive/". Empty when neither does.
    [[nodiscard]] static const Bundle& main();

    // The folder `main()` uses for a program at `executable`, or none.
    [[nodiscard]] static std::optional<std::filesystem::path> folderFor(const std::filesystem::path& executable);

    [[nodiscard]] const std::filesystem::path& folder() const noexcept { return folder_; }
    [[nodiscard]] std::filesystem::path resource(std::string_view relativePath) const { return folder_ / relativePath; }

    [[nodiscard]] bool contains(std::string_view key) const { return info_.find(key) != info_.end(); }
    // Typed look-ups: none when the key is absent or holds another type.
    [[nodiscard]] std::optional<std::string> string(std::string_view key) const;
    [[nodiscard]] std::optional<bool> boolean(std::string_view key) const;
    // Any JSON number.
    [[nodiscard]] std::optional<double> number(std::string_view key) const;

    // "CFBundleIdentifier", or "" when it is not text.
    [[nodiscard]] std::string identifier() const;
    // "CFBundleShortVersionString" when it is text, else "0".
    [[nodiscard]] std::string appVersion() const;
    // "CFBundleVersion", the build number, when it is text.
    [[nodiscard]] std::optional<std::string> buildVersion() const;

private:
    // Lists and objects are kept only as present, without their value.
    using Value = std::variant<std::monostate, std::string, bool, std::int64_t, double>;

    std::filesystem::path folder_;
    std::map<std::string, Value, std::less<>> info_;
};

}  // namespace orvel
