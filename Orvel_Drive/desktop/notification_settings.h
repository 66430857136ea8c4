#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvel::app {

// A program to start with a fixed argument list, never through a shell.
struct ProgramCall {
    std::filesystem::path program;
    std::vector<std::string> arguments;

    bool operator==(const ProgramCall&) const = default;
};

// Finds a program by name on PATH; none when it is not installed.
using ProgramFinder = std::function<std::optional<std::filesystem::path>(std::string_view name)>;

// The settings page for notifications of the desktop named in
// `currentDesktop` (XDG_CURRENT_DESKTOP: names separated by ":", any case),
// from the first named desktop that has one installed; none when no known
// desktop's settings program is on PATH.
[[nodiscard]] std::optional<ProgramCall> notificationSettingsCall(std::string_view currentDesktop,
                                                                  const ProgramFinder& find);

}  // namespace orvel::app
