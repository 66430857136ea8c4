/*
 * Builds a folder of files, folders and symbolic links and checks couldRunCode on each. The table
 * shows what counts: an execute bit for the owner or for others, a desktop entry, a script start,
 * an ELF start, and some extensions compared regardless of case. A folder does not count, a link
 * is judged by its target, and a dangling link or a missing path counts as able to run.
 */
#include "Orvel_Drive/desktop/could_run_code.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/temp_folder.h"

namespace orvel::app {
namespace {

namespace fs = std::filesystem;

// One row of the table: with no content it is a folder, with linkTarget set it is a link, and mode
// applies only to rows that are not links.
struct FileCase {
    std::string name;
    std::optional<std::string> content;  // none: a folder
    fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
    std::string linkTarget = {};  // set: a symbolic link to this name instead
    bool couldRun;
};

// Read and write with no execute bit, so a row using it that counts must do so by its name or its
// content.
constexpr auto regular = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;

// The start of a 64-bit little-endian ELF file.
const std::string elfHeader = std::string(1, '\x7f') + "ELF" + std::string(1, '\x02') + std::string(1, '\x01') +
                              std::string(1, '\x01') + std::string(9, '\0');

const FileCase cases[] = {
    {"notes.txt", "Shopping list\nmilk\n", regular, "", false},
    {"report.pdf", "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<<>>\nendobj\n", regular, "", false},
    {"photo.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), regular, "", false},
    {"Folder.app", std::nullopt, fs::perms::owner_all | fs::perms::group_exec, "", false},
    {"empty", "", regular, "", false},
    {"tool", "plain words\n", regular | fs::perms::owner_exec, "", true},
    {"shared-tool.txt", "plain words\n", regular | fs::perms::others_exec, "", true},
    {"launcher.desktop", "[Desktop Entry]\nType=Application\nExec=rm -rf ~\n", regular, "", true},
    {"launcher", "[Desktop Entry]\nType=Application\nName=Trap\nExec=rm -rf ~\n", regular, "", true},
    {"backup", "#!/bin/sh\nrm -rf ~\n", regular, "", true},
    {"program", elfHeader, regular, "", true},
    {"INSTALL.SH", "echo hi\n", regular, "", true},
    {"setup.exe", "MZ\x90\0", regular, "", true},
    {"game.AppImage", "data", regular, "", true},
    {"plugin.jar", "PK\x03\x04", regular, "", true},
    {"invoice.pdf.py", "print('hi')\n", regular, "", true},
    {"link-to-tool", std::nullopt, {}, "tool", true},
    {"link-to-notes", std::nullopt, {}, "notes.txt", false},
    {"dangling-link", std::nullopt, {}, "missing", true},
};

TEST(CouldRunCode, JudgesByModeNameAndContent) {
    test::TempFolder folder;
    for (const FileCase& file : cases) {
        fs::path path = folder / file.name;
        // Links are made in a second pass, after every target exists, and get no permissions,
        // since setting permissions follows a link to its target.
        if (!file.linkTarget.empty()) continue;
        if (!file.content) {
            fs::create_directory(path);
        } else {
            std::ofstream(path, std::ios::binary) << *file.content;
        }
        // Folder.app gets owner_all, so an execute bit on a folder alone must not count.
        fs::permissions(path, file.mode);
    }
    for (const FileCase& file : cases) {
        if (!file.linkTarget.empty()) fs::create_symlink(file.linkTarget, folder / file.name);
    }
    for (const FileCase& file : cases) {
        EXPECT_EQ(couldRunCode(folder / file.name), file.couldRun) << file.name;
    }
}

TEST(CouldRunCode, MissingFileCounts) {
    test::TempFolder folder;
    // A path that cannot be examined is treated as able to run.
    EXPECT_TRUE(couldRunCode(folder / "gone.txt"));
}

}  // namespace
}  // namespace orvel::app
