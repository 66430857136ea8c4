#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "Orvel_Drive/desktop/login_item.h"

namespace orvel::app {

// Launch at login as an XDG autostart entry of our own,
// $XDG_CONFIG_HOME/autostart/com.orvel.drive.desktop. The desktop starts it
// when the file exists and neither hides nor disables it; the user's
// session settings may set those keys, so they are read back rather than
// assumed. A file at that path that is not ours is never changed.
class AutostartLoginItem final : public LoginItem {
public:
    // `program`: what the entry starts.
    explicit AutostartLoginItem(std::filesystem::path program);

    [[nodiscard]] bool isEnabled() const override;
    void setEnabled(bool enabled) override;

    // Where the entry lives, read from the environment on each call.
    [[nodiscard]] static std::filesystem::path entryPath();
    // The whole file as it is written.
    [[nodiscard]] std::string entryText() const;

private:
    // The Exec= value that starts the program, as written in the file.
    [[nodiscard]] std::string execValue() const;
    [[nodiscard]] bool isOurs(const std::map<std::string, std::string>& keys) const;

    std::filesystem::path program_;
};

// The absolute path of the running program, for the entry's Exec line: the
// image file when it runs as an AppImage.
[[nodiscard]] std::filesystem::path runningProgramPath();

}  // namespace orvel::app
