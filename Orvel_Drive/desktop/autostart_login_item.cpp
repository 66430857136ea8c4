/*
 * Manages a per-user XDG autostart entry that starts a given program at login. The file is parsed
 * with desktopEntryKeys, and it counts as ours when it carries the owner key or its Exec value
 * starts the same program. Enabling writes the whole file again, disabling removes it, and both
 * refuse a file that is not ours. runningProgramPath gives the program path the entry should name.
 */
#include "Orvel_Drive/desktop/autostart_login_item.h"

#include <cstdlib>
#include <map>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "Orvel_Drive/desktop/desktop_entry.h"
#include "common/files/atomic_file.h"
#include "common/text/unicode.h"
#include "platform/user_folders.h"

namespace orvel::app {
namespace {

constexpr std::string_view entryFileName = "com.orvel.drive.desktop";
// Marks the entry as written by us, whatever program path it names.
constexpr std::string_view ownerKey = "X-Orvel-Drive";

// Each filesystem failure becomes a runtime_error that carries a context phrase and the system's
// message.
[[noreturn]] void fail(std::string_view what, const std::error_code& error) {
    throw std::runtime_error(std::string(what) + ": " + error.message());
}

// The file's text; none when there is none. Throws when it cannot be read.
std::optional<std::string> readEntry(const std::filesystem::path& path) {
    try {
        return readFileIfPresent(path);
    } catch (const std::system_error& error) {
        // A system_error from reading is rethrown with context, so callers catch only
        // runtime_error.
        fail("Could not read the autostart entry", error.code());
    }
}

bool valueIs(const std::map<std::string, std::string>& keys, const std::string& key, std::string_view value) {
    auto found = keys.find(key);
    // A missing key counts as not matching, so an entry without "Hidden" reads as not hidden.
    return found != keys.end() && found->second == value;
}

}  // namespace

AutostartLoginItem::AutostartLoginItem(std::filesystem::path program) : program_(std::move(program)) {}

std::filesystem::path AutostartLoginItem::entryPath() { return configHome() / "autostart" / entryFileName; }

std::string AutostartLoginItem::entryText() const {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Orvel Drive\n"
           "Exec=" +
           execValue() +
           "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n" +
           std::string(ownerKey) + "=true\n";
}

// The argument is quoted first and escaped second. Example: "/opt/My App/run" becomes "\"/opt/My
// App/run\"" after quoting, and escaping keeps the inner space, giving Exec="/opt/My App/run".
std::string AutostartLoginItem::execValue() const { return escapedEntryValue(quotedExecArgument(program_.native())); }

bool AutostartLoginItem::isOurs(const std::map<std::string, std::string>& keys) const {
    // The owner key makes the entry ours even when its Exec names another path, for example after
    // the program moved.
    if (valueIs(keys, std::string(ownerKey), "true")) return true;
    auto exec = keys.find("Exec");
    if (exec == keys.end()) return false;
    std::string ours = execValue();
    // An Exec equal to ours, or ours followed by arguments, matches. Example: "/usr/bin/orvel --x"
    // matches ours of "/usr/bin/orvel", and "/usr/bin/orvel2" does not.
    return exec->second == ours || exec->second.starts_with(ours + " ");
}

bool AutostartLoginItem::isEnabled() const {
    std::optional<std::string> text;
    try {
        text = readEntry(entryPath());
    } catch (const std::runtime_error&) {
        // An entry that cannot be read counts as disabled, so isEnabled never throws from the
        // read.
        return false;
    }
    if (!text) return false;
    std::map<std::string, std::string> keys = desktopEntryKeys(*text);
    // Hidden=true or X-GNOME-Autostart-enabled=false, which the session settings may set, turns
    // off even our own entry.
    return isOurs(keys) && !valueIs(keys, "Hidden", "true") && !valueIs(keys, "X-GNOME-Autostart-enabled", "false");
}

void AutostartLoginItem::setEnabled(bool enabled) {
    std::filesystem::path path = entryPath();
    // Unlike isEnabled, a read failure throws here, so a file that could not be inspected is never
    // replaced or removed.
    std::optional<std::string> existing = readEntry(path);
    if (existing && !isOurs(desktopEntryKeys(*existing))) {
        throw std::runtime_error("Another program's autostart entry is in the way");
    }
    std::error_code error;
    if (!enabled) {
        // remove returns false without an error when the file is already gone; only a real error
        // throws.
        if (existing && !std::filesystem::remove(path, error) && error) {
            fail("Could not remove the autostart entry", error);
        }
        return;
    }
    // A path that is not valid UTF-8 is refused before any folder or file is created.
    if (!unicode::isValidUTF8(program_.native())) {
        throw std::runtime_error("The program's path cannot be written in an autostart entry");
    }
    // The autostart folder may not exist yet on a new profile.
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) fail("Could not create the autostart folder", error);
    try {
        // The text is written with mode 0644, and a system_error from the write is rethrown with
        // context.
        replaceFileAtomically(path, entryText(), 0644);
    } catch (const std::system_error& failure) {
        fail("Could not write the autostart entry", failure.code());
    }
}

std::filesystem::path runningProgramPath() {
    // An AppImage runs from a mount that is gone at the next login; its
    // runtime names the image itself.
    if (const char* image = std::getenv("APPIMAGE")) {
        std::filesystem::path path(image);
        // A relative APPIMAGE value is ignored and the /proc path is used instead.
        if (path.is_absolute()) return path;
    }
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    // Without /proc, or if the link cannot be read, there is no path and this throws.
    if (error) throw std::runtime_error("The running program's path is unknown: " + error.message());
    return path;
}

}  // namespace orvel::app
