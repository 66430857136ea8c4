#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "common/http/url.h"

namespace orvel::app {

// A file or folder that an inspection found fit for the desktop's default
// program: nothing that could run code.
struct OpenableFile {
    std::filesystem::path path;

    bool operator==(const OpenableFile&) const = default;
};

// The desktop around the application: opening files and web pages with the
// user's default programs and showing files in the file manager. The model
// reaches the desktop only through this; tests record the calls.
class Workspace {
public:
    virtual ~Workspace() = default;

    // Whether `path` may go to the desktop's default program: none for a file
    // that could run code (a desktop entry, a script, an executable, anything
    // with an exec bit) or that cannot be inspected; such files are shown in
    // the file manager instead, never started. It reads the file, and under
    // the drive's folder reading may download all of it: called on a worker,
    // never on the GUI thread. Thread-safe.
    [[nodiscard]] virtual std::optional<OpenableFile> inspect(const std::filesystem::path& path) const = 0;
    // Hands an inspected file or folder to the desktop's default program
    // without touching it. False when it could not be handed over.
    [[nodiscard]] virtual bool open(const OpenableFile& file) = 0;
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
