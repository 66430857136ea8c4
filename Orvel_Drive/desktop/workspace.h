#pragma once

#include <filesystem>
#include <vector>

#include "common/http/url.h"

namespace orvel::app {

// The desktop around the application: opening files and web pages with the
// user's default programs and showing files in the file manager. The model
// reaches the desktop only through this; tests record the calls.
class Workspace {
public:
    virtual ~Workspace() = default;

    // Opens a file or folder with the desktop's default program. False when it
    // could not be handed over, and for a file that could run code (a desktop
    // entry, a script, an executable, anything with an exec bit): such files
    // are shown in the file manager instead, never started.
    [[nodiscard]] virtual bool open(const std::filesystem::path& path) = 0;
    // Opens an http or https page in the default browser; false for any other
    // scheme or when no browser took it.
    [[nodiscard]] virtual bool openURL(const URL& url) = 0;
    // Shows `paths` selected in the file manager; where it cannot select,
    // opens the folder of the first one.
    virtual void select(const std::vector<std::filesystem::path>& paths) = 0;
    // Opens the desktop's notification settings; false when none is known.
    [[nodiscard]] virtual bool openNotificationSettings() = 0;
};

}  // namespace orvel::app
