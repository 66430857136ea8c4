/*
 * Tests how the mount folder is chosen, how it is read from the application's preferences, how a
 * mount table decides whether a folder is a FUSE mount, and how a folder is prepared before
 * mounting. TempFolder and ScopedEnvironment keep the files and the HOME variable private to each
 * test.
 */
#include "Orvel_Drive/mount/mount_point.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace orvel::app {
namespace {

namespace fs = std::filesystem;

// A missing or empty setting, a relative path, a bare "~" and "~user/…" all fall back to "Orvel
// Drive" in home. Absolute paths are normalised (trailing slash, "." and ".." removed), and "~/"
// expands against home with non-ASCII names kept.
TEST(MountPoint, IsTheConfiguredAbsoluteOrHomePathElseTheDriveFolderInHome) {
    const fs::path home = "/home/user";
    const struct {
        std::optional<std::string> configured;
        fs::path expected;
    } cases[] = {
        {std::nullopt, "/home/user/Orvel Drive"},
        {"", "/home/user/Orvel Drive"},
        {"Drive", "/home/user/Orvel Drive"},  // a relative path has no fixed place
        {"~", "/home/user/Orvel Drive"},
        {"~user/Drive", "/home/user/Orvel Drive"},
        {"/mnt/drive", "/mnt/drive"},
        {"/mnt/drive/", "/mnt/drive"},
        {"/mnt/./x/../drive", "/mnt/drive"},
        {"~/Cloud/Мой диск", "/home/user/Cloud/Мой диск"},
    };
    for (const auto& [configured, expected] : cases) {
        // value_or labels the missing-setting case in the failure message.
        EXPECT_EQ(chooseMountPoint(configured, home), expected) << configured.value_or("(none)");
    }
}

// HOME points into the temporary folder, so the fallback is predictable. An unset key and absent
// preferences (nullopt) both give the home default, and a stored key overrides it.
TEST(MountPoint, TheApplicationsPreferencesNameIt) {
    orvel::test::TempFolder folder;
    orvel::test::ScopedEnvironment environment;
    environment.set("HOME", (folder / "home").string());
    const std::optional<Preferences> standard = Preferences::suite(folder / "prefs", "com.orvel.drive");
    EXPECT_EQ(configuredMountPoint(standard), folder / "home" / "Orvel Drive");
    EXPECT_EQ(configuredMountPoint(std::nullopt), folder / "home" / "Orvel Drive");
    standard->setString(mountPointKey, "/srv/drive");
    EXPECT_EQ(configuredMountPoint(standard), fs::path("/srv/drive"));
}

// The table uses the kernel mount-table format with octal escapes: \040 is a space and \134 a
// backslash. The cases expect a match only for a fuse or fuse.* type at exactly the decoded
// folder. The raw escaped spelling, a sibling with a longer name, a parent, tmpfs and fuseblk all
// fail.
TEST(MountPoint, OnlyAFUSEMountAtExactlyTheFolderCounts) {
    const std::string table =
        "/dev/sda1 / ext4 rw,relatime 0 0\n"
        "OrvelDriveFileProvider /home/u/Orvel\\040Drive fuse.OrvelDriveFileProvider rw,nosuid 0 0\n"
        "tmpfs /home/u/scratch tmpfs rw 0 0\n"
        "/dev/sdb1 /media/u/usb fuseblk rw 0 0\n"
        "sshfs /home/u/back\\134slash fuse rw 0 0\n";
    const struct {
        fs::path folder;
        bool expected;
    } cases[] = {
        {"/home/u/Orvel Drive", true},
        {"/home/u/back\\slash", true},
        {"/home/u/Orvel\\040Drive", false},
        {"/home/u/Orvel Drive 2", false},
        {"/home/u", false},
        {"/home/u/scratch", false},
        {"/media/u/usb", false},  // a disk's own FUSE driver, not a drive's mount
    };
    for (const auto& [folder, expected] : cases) {
        EXPECT_EQ(isFUSEMountPoint(folder, table), expected) << folder;
    }
}

// A missing folder is created with its parents and mode 0700. An existing empty folder keeps its
// mode (0750 here). A folder holding any entry, even a hidden one, or a plain file, gives
// folderInUse and is left untouched. A path below a file gives couldNotStart.
TEST(MountPoint, IsCreatedPrivateWhenMissingAndNeverMountedOverFiles) {
    orvel::test::TempFolder folder;
    const fs::path missing = folder / "a" / "b" / "Orvel Drive";
    EXPECT_EQ(prepareMountPoint(missing), std::nullopt);
    struct stat status {};
    ASSERT_EQ(::stat(missing.c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    // The 07777 mask keeps the setuid, setgid and sticky bits, so stray special bits fail the
    // check as well.
    EXPECT_EQ(status.st_mode & 07777, 0700u);

    // An empty folder of the user's keeps its mode.
    const fs::path empty = folder / "empty";
    fs::create_directory(empty);
    fs::permissions(empty, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_EQ(prepareMountPoint(empty), std::nullopt);
    EXPECT_EQ(fs::status(empty).permissions(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);

    const fs::path withFile = folder / "with-file";
    fs::create_directory(withFile);
    std::ofstream(withFile / "notes.txt") << "mine";
    const fs::path withHidden = folder / "with-hidden";
    fs::create_directory(withHidden);
    std::ofstream(withHidden / ".directory") << "[Desktop Entry]";
    const fs::path file = folder / "file";
    std::ofstream(file) << "mine";
    for (const fs::path& used : {withFile, withHidden, file}) {
        EXPECT_EQ(prepareMountPoint(used), MountProblem::folderInUse) << used;
    }
    EXPECT_TRUE(fs::exists(withFile / "notes.txt"));
    EXPECT_EQ(prepareMountPoint(file / "Orvel Drive"), MountProblem::couldNotStart);
}

}  // namespace
}  // namespace orvel::app
