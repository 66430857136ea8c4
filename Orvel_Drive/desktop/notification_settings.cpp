/*
 * Picks the notification settings program for the running desktop. Each name in the
 * XDG_CURRENT_DESKTOP value is tried in the order given, against the rows of a fixed table. The
 * first row whose program the finder locates becomes the call.
 */
#include "Orvel_Drive/desktop/notification_settings.h"

#include "common/text/ascii.h"

namespace orvel::app {
namespace {

struct SettingsProgram {
    std::string_view desktop;  // lower case, as in XDG_CURRENT_DESKTOP
    std::string_view program;
    std::string_view argument;  // empty: none
};

// Plasma 5 calls its settings program "systemsettings5", Plasma 6
// "systemsettings"; the first one installed wins.
constexpr SettingsProgram settingsPrograms[] = {
    {"gnome", "gnome-control-center", "notifications"},
    {"unity", "gnome-control-center", "notifications"},
    {"budgie", "budgie-control-center", "notifications"},
    {"kde", "systemsettings", "kcm_notifications"},
    {"kde", "systemsettings5", "kcm_notifications"},
    {"x-cinnamon", "cinnamon-settings", "notifications"},
    {"xfce", "xfce4-notifyd-config", ""},
    {"mate", "mate-notification-properties", ""},
    {"lxqt", "lxqt-config-notificationd", ""},
};

}  // namespace

std::optional<ProgramCall> notificationSettingsCall(std::string_view currentDesktop, const ProgramFinder& find) {
    while (!currentDesktop.empty()) {
        std::size_t end = currentDesktop.find(':');
        std::string desktop = ascii::lowercased(currentDesktop.substr(0, end));
        // Takes one name off the front; with no ':' left, end is npos, substr keeps the rest and
        // the loop ends after it. Example: "ubuntu:GNOME" tries "ubuntu" (no row), then "gnome".
        currentDesktop = end == std::string_view::npos ? std::string_view() : currentDesktop.substr(end + 1);
        for (const SettingsProgram& candidate : settingsPrograms) {
            if (candidate.desktop != desktop) continue;
            std::optional<std::filesystem::path> program = find(candidate.program);
            // When a program is not installed, later rows for the same desktop still get their
            // turn, as with the two Plasma programs.
            if (!program) continue;
            ProgramCall call{*program, {}};
            if (!candidate.argument.empty()) call.arguments.emplace_back(candidate.argument);
            return call;
        }
    }
    return std::nullopt;
}

}  // namespace orvel::app
