/*
 * Tests AutostartLoginItem, which turns start at login on and off by writing or removing a desktop
 * entry in the autostart folder under the config home. Each test runs in an IsolatedHome, so
 * entryPath() resolves under a temporary folder. setEnabled writes or removes the entry; isEnabled
 * reads the file back and counts it as ours only when its Exec names the program or it carries the
 * X-Orvel-Drive marker. A foreign entry at the same path is left untouched and setEnabled throws.
 * programGLibStarts parses the written file with GLib, so quoting is checked against a real
 * desktop-entry reader and not by text alone.
 */
#include "Orvel_Drive/desktop/autostart_login_item.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/scoped_environment.h"
#include "tests/support/thrown.h"

namespace orvel::app {
namespace {

namespace fs = std::filesystem;

// A path with no characters that need quoting, used wherever the Exec line itself is not under
// test.
const fs::path program = "/opt/orvel/bin/orvel-drive";

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Creates the parent folders first, so a test can place a file, or an entry of its own making,
// where none exists yet.
void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Lists bare file names, used to show that writing leaves no extra file beside the entry.
std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
}

// The program GLib would start for the entry: its key-file reader, shell
// word splitting and "%%" as a literal percent sign.
std::optional<std::string> programGLibStarts(const fs::path& entry) {
    GKeyFile* file = g_key_file_new();
    std::optional<std::string> result;
    // Any failure along the way (file not loaded, no Exec key, unparsable quoting, no words)
    // leaves the result empty; the frees run on every path because g_strfreev and g_free accept
    // null.
    if (g_key_file_load_from_file(file, entry.c_str(), G_KEY_FILE_NONE, nullptr)) {
        gchar* exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr);
        gint count = 0;
        gchar** words = nullptr;
        // g_shell_parse_argv undoes the shell quoting and backslash escapes; only the first word,
        // the program, is compared.
        if (exec && g_shell_parse_argv(exec, &count, &words, nullptr) && count > 0) {
            std::string word = words[0];
            std::string unescaped;
            // Collapses each "%%" into a single "%", e.g. "/opt/100%%/orvel" becomes
            // "/opt/100%/orvel".
            for (std::size_t at = 0; at < word.size(); ++at) {
                unescaped += word[at];
                if (word[at] == '%' && at + 1 < word.size() && word[at + 1] == '%') ++at;
            }
            result = unescaped;
        }
        g_strfreev(words);
        g_free(exec);
    }
    g_key_file_free(file);
    return result;
}

class AutostartLoginItemTest : public ::testing::Test {
protected:
    // Redirects the home and config folders for the test's lifetime; entry is the file
    // AutostartLoginItem is expected to write.
    test::IsolatedHome home;
    fs::path entry = home.config() / "autostart" / "com.orvel.drive.desktop";
};

// XDG_CONFIG_HOME is used only when it is set to an absolute path; unset or relative, the entry
// falls back to .config under the home folder.
TEST_F(AutostartLoginItemTest, EntryLivesInTheConfigHome) {
    EXPECT_EQ(AutostartLoginItem::entryPath(), entry);
    home.environment().set("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(AutostartLoginItem::entryPath(),
              home.root() / "home" / ".config" / "autostart" / "com.orvel.drive.desktop");
    home.environment().set("XDG_CONFIG_HOME", "relative/config");
    EXPECT_EQ(AutostartLoginItem::entryPath(),
              home.root() / "home" / ".config" / "autostart" / "com.orvel.drive.desktop");
}

TEST_F(AutostartLoginItemTest, ExecNamesTheProgramExactlyAsTheDesktopReadsIt) {
    struct Case {
        std::string path;
        std::string execLine;
    };
    // Each expected line is written in C++ escaping, so its backslashes appear doubled, e.g. the
    // $HOME case reads Exec="/opt/\\$HOME/orvel" in the file. Paths with spaces or shell
    // characters are quoted, quotes, dollars, backticks and backslashes inside them get a doubled
    // backslash, and a percent sign is doubled whether quoted or not.
    const Case cases[] = {
        {"/opt/orvel/bin/orvel-drive", "Exec=/opt/orvel/bin/orvel-drive"},
        {"/opt/Orvel Drive/orvel", "Exec=\"/opt/Orvel Drive/orvel\""},
        {"/opt/say \"hi\"/orvel", "Exec=\"/opt/say \\\\\"hi\\\\\"/orvel\""},
        {"/opt/$HOME/orvel", "Exec=\"/opt/\\\\$HOME/orvel\""},
        {"/opt/back\\slash/orvel", "Exec=\"/opt/back\\\\\\\\slash/orvel\""},
        {"/opt/tick`date`/orvel", "Exec=\"/opt/tick\\\\`date\\\\`/orvel\""},
        {"/opt/100%/orvel", "Exec=/opt/100%%/orvel"},
        {"/opt/50% off/orvel", "Exec=\"/opt/50%% off/orvel\""},
        {"/opt/it's/orvel", "Exec=\"/opt/it's/orvel\""},
        {"/opt/Ördək;rm -rf/orvel", "Exec=\"/opt/Ördək;rm -rf/orvel\""},
    };
    for (const Case& example : cases) {
        AutostartLoginItem item(example.path);
        item.setEnabled(true);
        std::string text = contents(entry);
        // Searching for the whole line between newlines makes sure it stands as a line of its own,
        // not as the start of a longer one.
        EXPECT_NE(text.find("\n" + example.execLine + "\n"), std::string::npos) << text;
        // Read back the way GLib reads it, the entry must start exactly the given path.
        EXPECT_EQ(programGLibStarts(entry), example.path);
        // isEnabled must recognise the entry just written, however its path was quoted.
        EXPECT_TRUE(item.isEnabled()) << example.path;
    }
}

TEST_F(AutostartLoginItemTest, EnablingWritesACompleteEntryAtomically) {
    AutostartLoginItem item(program);
    EXPECT_FALSE(item.isEnabled());
    item.setEnabled(true);
    EXPECT_TRUE(item.isEnabled());
    std::string text = contents(entry);
    for (const char* line : {"[Desktop Entry]\n", "Type=Application\n", "Name=Orvel Drive\n",
                             "X-GNOME-Autostart-enabled=true\n", "X-Orvel-Drive=true\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    item.setEnabled(true);
    // Enabling a second time still leaves exactly one file in the folder, so no temporary copy
    // stays behind.
    EXPECT_EQ(filesIn(entry.parent_path()), std::vector<std::string>{"com.orvel.drive.desktop"});

    item.setEnabled(false);
    EXPECT_FALSE(item.isEnabled());
    EXPECT_FALSE(fs::exists(entry));
    item.setEnabled(false);  // nothing left to remove
    // The autostart folder itself remains, but empty.
    EXPECT_TRUE(filesIn(entry.parent_path()).empty());
}

TEST_F(AutostartLoginItemTest, EnabledOnlyForOurVisibleEntry) {
    struct Case {
        std::string name;
        std::string text;
        bool enabled;
    };
    // The smallest entry that isEnabled accepts by its Exec; most cases below add a line to it.
    const std::string ours = "[Desktop Entry]\nType=Application\nName=Orvel Drive\nExec=" + program.string() + "\n";
    // Only keys in the [Desktop Entry] group count, and they are read even with spaces around "=".
    // Hidden=true or X-GNOME-Autostart-enabled=false turn the entry off. A second Exec line with
    // arguments is still ours, and our program named only as an argument of another program is
    // not.
    const Case cases[] = {
        {"ours by its Exec", ours, true},
        {"ours with arguments", ours + "Exec=" + program.string() + " --hidden\n", true},
        {"ours by the marker", "[Desktop Entry]\nExec=/elsewhere/orvel-drive\nX-Orvel-Drive=true\n", true},
        {"hidden", ours + "Hidden=true\n", false},
        {"disabled in GNOME", ours + "X-GNOME-Autostart-enabled=false\n", false},
        {"spaces around =", ours + "Hidden = true\n", false},
        {"hidden in another group", ours + "[Desktop Action quit]\nHidden=true\n", true},
        {"foreign", "[Desktop Entry]\nType=Application\nExec=/usr/bin/other-drive\n", false},
        {"foreign with our program as argument", "[Desktop Entry]\nExec=/usr/bin/env " + program.string() + "\n",
         false},
        {"marker outside the entry", "[Other]\nX-Orvel-Drive=true\n[Desktop Entry]\nExec=/usr/bin/x\n", false},
        {"empty", "", false},
    };
    // One item reads every case, so isEnabled must read the file afresh on each call.
    AutostartLoginItem item(program);
    for (const Case& example : cases) {
        write(entry, example.text);
        EXPECT_EQ(item.isEnabled(), example.enabled) << example.name;
    }
    // With no file at all the item is off.
    fs::remove(entry);
    EXPECT_FALSE(item.isEnabled());
}

// A desktop switches the entry off by appending Hidden=true; enabling again must rewrite the entry
// so that it is on once more.
TEST_F(AutostartLoginItemTest, EnablingAgainUndoesTheDesktopsSwitch) {
    AutostartLoginItem item(program);
    item.setEnabled(true);
    write(entry, contents(entry) + "Hidden=true\n");
    ASSERT_FALSE(item.isEnabled());
    item.setEnabled(true);
    EXPECT_TRUE(item.isEnabled());
}

// A file at our path that is not ours stays byte for byte as it was, and both enabling and
// disabling report it with a runtime_error.
TEST_F(AutostartLoginItemTest, LeavesAForeignEntryAloneAndSaysSo) {
    const std::string foreign = "[Desktop Entry]\nType=Application\nExec=/usr/bin/other-drive\n";
    write(entry, foreign);
    AutostartLoginItem item(program);
    for (bool enabled : {false, true}) {
        EXPECT_TRUE(thrown<std::runtime_error>([&] { item.setEnabled(enabled); })) << enabled;
        EXPECT_EQ(contents(entry), foreign);
    }
}

TEST_F(AutostartLoginItemTest, FailuresThrowWithAReason) {
    AutostartLoginItem item(program);
    // A regular file named autostart stops the folder from being created; the error message must
    // name it.
    write(home.config() / "autostart", "not a folder");
    std::optional<std::runtime_error> failure = thrown<std::runtime_error>([&] { item.setEnabled(true); });
    ASSERT_TRUE(failure);
    EXPECT_NE(std::string(failure->what()).find("autostart"), std::string::npos) << failure->what();
    EXPECT_FALSE(item.isEnabled());

    fs::remove(home.config() / "autostart");
    fs::create_directories(entry);  // a folder where the file belongs
    // Both writing and removing fail with a folder in the entry's place, and neither leaves the
    // item enabled.
    EXPECT_TRUE(thrown<std::runtime_error>([&] { item.setEnabled(true); }));
    EXPECT_TRUE(thrown<std::runtime_error>([&] { item.setEnabled(false); }));
    EXPECT_FALSE(item.isEnabled());

    fs::remove(entry);
    // Desktop entries are UTF-8; a path that is not cannot be named in one.
    EXPECT_TRUE(thrown<std::runtime_error>([&] { AutostartLoginItem("/opt/\xff/orvel-drive").setEnabled(true); }));
    // The path that cannot be written as UTF-8 is refused before any file is created.
    EXPECT_FALSE(fs::exists(entry));
}

// APPIMAGE is used only when it holds an absolute path; a bare file name or an unset variable
// falls back to the running executable.
TEST(RunningProgramPath, NamesTheAppImageRatherThanItsPassingMount) {
    test::ScopedEnvironment environment;
    environment.set("APPIMAGE", "/home/user/Apps/Orvel_Drive.AppImage");
    EXPECT_EQ(runningProgramPath(), fs::path("/home/user/Apps/Orvel_Drive.AppImage"));

    // Canonical, so symbolic links on the way to the executable do not upset the comparison.
    const fs::path self = fs::canonical("/proc/self/exe");
    for (std::optional<std::string> image :
         {std::optional<std::string>("Orvel_Drive.AppImage"), std::optional<std::string>(std::nullopt)}) {
        environment.set("APPIMAGE", image);
        EXPECT_EQ(runningProgramPath(), self);
    }
}

}  // namespace
}  // namespace orvel::app
