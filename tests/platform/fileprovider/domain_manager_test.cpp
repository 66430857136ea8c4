/*
 * Tests DomainManager, which keeps a domain's shared state in files under the group container:
 * signal counters, connection state, resolved errors, a temporary folder, global progress reports,
 * the mount point and path map, and file modes. Most tests write through `manager()` and read
 * through `otherManager()`, which opens a second registry over the same container, so each check
 * shows that state travels through the files and not through memory. The fixture's `now` is the
 * clock both registries read, so a test can move time for progress staleness and purge age.
 */
#include "platform/fileprovider/domain_manager.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/files/atomic_file.h"
#include "tests/platform/fileprovider/domain_fixture.h"

namespace orvel::fp::test {
namespace {

// `lstat` gives a symlink's own mode, not its target's, and the mask keeps the permission bits
// plus the setuid, setgid and sticky bits.
unsigned modeOf(const std::filesystem::path& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

void writeFile(const std::filesystem::path& file, std::string_view text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

void setModificationDate(const std::filesystem::path& path, Date date) {
    const double seconds = secondsSince1970(date);
    // Fractions of a second are dropped, and both access and modification times are set to the
    // same value.
    const auto whole = static_cast<time_t>(seconds);
    const timespec times[2] = {{whole, 0}, {whole, 0}};
    // AT_SYMLINK_NOFOLLOW dates the link itself, so the purge test can age a symlink without
    // touching its target.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

using DomainManagerTest = DomainFixture;

TEST_F(DomainManagerTest, SignalsAreCountedPerContainerAndSeenByTheOtherProgram) {
    // An identifier with parent steps, used to show it is never turned into a path.
    const std::string folderID = "../../outside";
    for (int i = 0; i < 3; ++i) manager().signalEnumerator(workingSetContainer);
    manager().signalEnumerator(folderID);

    DomainManager other = otherManager();
    EXPECT_EQ(other.signalCount(workingSetContainer), 3);
    EXPECT_EQ(other.signalCount(folderID), 1);
    // A container that was never signalled reads 0.
    EXPECT_EQ(other.signalCount(rootContainer), 0);

    // The identifier never becomes a path: both counters lie in the signals folder.
    std::vector<std::filesystem::path> files;
    // Leaving out the state and lock files, exactly two counter files must remain, one per
    // signalled identifier, both directly in the signals folder.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(container.path())) {
        if (entry.is_regular_file() && entry.path().filename() != "state.json" &&
            entry.path().filename() != "domain.lock") {
            files.push_back(entry.path());
        }
    }
    ASSERT_EQ(files.size(), 2u);
    for (const auto& file : files) EXPECT_EQ(file.parent_path(), folder().signalsFolder());
}

TEST_F(DomainManagerTest, DisconnectionAndReconnectionReachTheOtherProgram) {
    EXPECT_TRUE(otherManager().isConnected());

    // Reason text and options written by one program must reach the other through the state file.
    manager().disconnect("Синхронизация приостановлена", DisconnectOption::temporary);
    DomainState paused = otherManager().state();
    EXPECT_FALSE(paused.connected);
    EXPECT_EQ(paused.disconnectReason, "Синхронизация приостановлена");
    EXPECT_EQ(paused.disconnectOptions, DisconnectOption::temporary);

    // Reconnecting from the other program clears the reason and resets the options to 0.
    otherManager().reconnect();
    DomainState resumed = manager().state();
    EXPECT_TRUE(resumed.connected);
    EXPECT_EQ(resumed.disconnectReason, std::nullopt);
    EXPECT_EQ(resumed.disconnectOptions, 0u);
}

TEST_F(DomainManagerTest, ResolvedErrorsAreRecordedOnceAndTakenOnce) {
    // The first two signals share one code and differ only in their message, and they end up as a
    // single entry, so the expected list has two errors.
    manager().signalErrorResolved(Error::fileProvider(FileProviderCode::notAuthenticated, "Войдите снова"));
    manager().signalErrorResolved(Error::fileProvider(FileProviderCode::notAuthenticated));
    manager().signalErrorResolved(Error::cocoa(CocoaCode::fileReadNoPermission));

    const std::vector<Error> expected = {Error::fileProvider(FileProviderCode::notAuthenticated),
                                         Error::cocoa(CocoaCode::fileReadNoPermission)};
    EXPECT_EQ(otherManager().resolvedErrors(), expected);
    EXPECT_EQ(otherManager().takeResolvedErrors(), expected);
    // Taking empties the record for both programs, so a second take returns nothing.
    EXPECT_TRUE(manager().resolvedErrors().empty());
    EXPECT_TRUE(otherManager().takeResolvedErrors().empty());
}

TEST_F(DomainManagerTest, TemporaryDirectoryIsAPrivateFolderMadeOnDemand) {
    const std::filesystem::path expected = folder().temporaryFolder();
    // Nothing is created until the folder is first asked for.
    EXPECT_FALSE(std::filesystem::exists(expected));

    EXPECT_EQ(manager().temporaryDirectoryURL(), expected);
    EXPECT_EQ(modeOf(expected), 0700u);

    // The mode is loosened to 0774, and the next request must set it back to 0700.
    std::filesystem::permissions(expected, std::filesystem::perms::owner_all | std::filesystem::perms::group_all |
                                               std::filesystem::perms::others_read);
    EXPECT_EQ(otherManager().temporaryDirectoryURL(), expected);
    EXPECT_EQ(modeOf(expected), 0700u);

    // A link in its place is not followed to another folder.
    std::filesystem::remove(expected);
    std::filesystem::create_directory(container / "elsewhere");
    // A symlink to another folder put in its place makes the request fail with fileWriteFileExists
    // instead of following the link.
    std::filesystem::create_directory_symlink(container / "elsewhere", expected);
    EXPECT_EQ(errorOf([&] { static_cast<void>(manager().temporaryDirectoryURL()); }),
              Error::cocoa(CocoaCode::fileWriteFileExists));
}

TEST_F(DomainManagerTest, PurgeRemovesOnlyWhatIsOlderThanTheAge) {
    const std::filesystem::path tmp = manager().temporaryDirectoryURL();
    writeFile(tmp / "old-download", "x");
    writeFile(tmp / "old-folder" / "part", "x");
    writeFile(tmp / "recent-download", "x");
    std::filesystem::create_symlink(container / "FileProvider", tmp / "old-link");
    // The folder's date is set after its child's, and the link is dated itself, not through its
    // target.
    setModificationDate(tmp / "old-download", now - std::chrono::hours(2));
    setModificationDate(tmp / "old-folder" / "part", now - std::chrono::hours(2));
    setModificationDate(tmp / "old-folder", now - std::chrono::hours(2));
    setModificationDate(tmp / "old-link", now - std::chrono::hours(2));
    setModificationDate(tmp / "recent-download", now - std::chrono::minutes(59));

    // Three entries are older than one hour: the old file, the old folder with its contents, and
    // the link; the one dated 59 minutes ago is kept.
    EXPECT_EQ(manager().purgeTemporaryFiles(std::chrono::hours(1)), 3u);

    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(tmp)) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"recent-download"});
    // The link's target survives, so purging removes the link and not what it points to.
    EXPECT_TRUE(std::filesystem::exists(container / "FileProvider" / "domains"));
}

TEST_F(DomainManagerTest, GlobalProgressShowsTheHostsReportOfEachKind) {
    // The first figures are the uploading report and the second the downloading report, as the
    // reads below show.
    manager().writeGlobalProgress({.totalBytes = 1000, .completedBytes = 250, .totalFiles = 4, .completedFiles = 1},
                                  {.totalBytes = 80, .completedBytes = 80, .totalFiles = 2, .completedFiles = 2});

    std::shared_ptr<Progress> uploads = otherManager().globalProgress(FileOperationKind::uploading);
    EXPECT_EQ(uploads->totalUnitCount(), 1000);
    EXPECT_EQ(uploads->completedUnitCount(), 250);
    EXPECT_EQ(uploads->fileTotalCount(), 4);
    EXPECT_EQ(uploads->fileCompletedCount(), 1);
    EXPECT_FALSE(uploads->isFinished());

    std::shared_ptr<Progress> downloads = otherManager().globalProgress(FileOperationKind::downloading);
    EXPECT_EQ(downloads->totalUnitCount(), 80);
    EXPECT_EQ(downloads->fileTotalCount(), 2);
    // 80 of 80 bytes and 2 of 2 files done reads as finished; 250 of 1000 does not.
    EXPECT_TRUE(downloads->isFinished());
}

TEST_F(DomainManagerTest, AMissingStaleOrBrokenReportReadsAsNoProgress) {
    const TransferFigures running{.totalBytes = 1000, .completedBytes = 1, .totalFiles = 1};
    const Date written = now;
    manager().writeGlobalProgress(running, running);
    const std::string good = *readFileIfPresent(folder().progressFile());

    struct Case {
        std::string name;
        std::optional<std::string> file;
        Date readAt;
        bool shown;
    };
    // A report is shown 5 seconds after writing but not at 6; one dated 6 seconds ahead of the
    // clock, a truncated file, and a negative count are rejected too; "writtenAt" matches the
    // fixture clock.
    const std::vector<Case> cases = {
        {"current", good, written + std::chrono::seconds(5), true},
        {"missing", std::nullopt, written, false},
        {"stale", good, written + std::chrono::seconds(6), false},
        {"from the future", good, written - std::chrono::seconds(6), false},
        {"broken", "{\"writtenAt\":1800000000,\"uploading\":", written, false},
        {"negative",
         R"({"writtenAt":1800000000,"uploading":{"totalBytes":-1,"completedBytes":0,"totalFiles":0,)"
         R"("completedFiles":0},"downloading":{"totalBytes":1,"completedBytes":0,"totalFiles":0,)"
         R"("completedFiles":0}})",
         written, false},
    };
    for (const Case& check : cases) {
        SCOPED_TRACE(check.name);
        std::filesystem::remove(folder().progressFile());
        if (check.file) writeFile(folder().progressFile(), *check.file);
        // The registries' clock lambdas read `now` through `this`, so this change affects the next
        // read.
        now = check.readAt;
        std::shared_ptr<Progress> progress = otherManager().globalProgress(FileOperationKind::uploading);
        // A rejected report reads as total 0 with no file count.
        EXPECT_EQ(progress->totalUnitCount(), check.shown ? 1000 : 0);
        EXPECT_EQ(progress->fileTotalCount(), check.shown ? std::optional<std::int64_t>(1) : std::nullopt);
    }
}

TEST_F(DomainManagerTest, UserVisibleURLNeedsAMountAndAnEntryInThePathMap) {
    const std::string fileID = "f-1001";
    // Without a mount point, even the root has no visible path.
    EXPECT_EQ(errorOf([&] { static_cast<void>(manager().userVisibleURL(rootContainer)); }), noSuchItem);

    otherManager().setMountPoint("/home/user/Orvel Drive");
    EXPECT_EQ(manager().userVisibleURL(rootContainer), "/home/user/Orvel Drive");
    EXPECT_EQ(errorOf([&] { static_cast<void>(manager().userVisibleURL(fileID)); }), noSuchItem);

    // Entries are relative paths joined onto the mount point; an identifier missing from the map
    // is noSuchItem.
    otherManager().writePathMap({{fileID, "Мой диск/Отчёт.docx"}, {"space.shared", "Общий диск компании"}});
    EXPECT_EQ(manager().userVisibleURL(fileID), "/home/user/Orvel Drive/Мой диск/Отчёт.docx");
    EXPECT_EQ(manager().userVisibleURL("space.shared"), "/home/user/Orvel Drive/Общий диск компании");
    EXPECT_EQ(errorOf([&] { static_cast<void>(manager().userVisibleURL("f-unknown")); }), noSuchItem);

    otherManager().clearMountPoint();
    // Clearing the mount point also deletes the path map file.
    EXPECT_FALSE(std::filesystem::exists(folder().pathMapFile()));
    EXPECT_EQ(errorOf([&] { static_cast<void>(manager().userVisibleURL(rootContainer)); }), noSuchItem);
}

TEST_F(DomainManagerTest, NoPathOutsideTheMountIsWrittenOrAnswered) {
    // A relative mount point is refused with invalidName.
    EXPECT_EQ(errorOf([&] { manager().setMountPoint("relative/mount"); }), invalidName);
    // Parent steps, absolute paths, empty paths, trailing slashes and dot-prefixed paths are all
    // refused before anything is written.
    for (const std::string path : {"../escape", "/etc/passwd", "a/../../b", "", "a/", "./a"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(errorOf([&] { manager().writePathMap({{"f-1", path}}); }), invalidName);
    }

    manager().setMountPoint("/home/user/Orvel Drive");
    // Writing the map file directly bypasses those checks, so reading must refuse the same bad
    // entries while still answering the valid one.
    writeFile(folder().pathMapFile(), R"({"up":"../../.ssh/id_rsa","absolute":"/etc/passwd","fine":"a/b"})");
    EXPECT_EQ(errorOf([&] { static_cast<void>(manager().userVisibleURL("up")); }), noSuchItem);
    EXPECT_EQ(errorOf([&] { static_cast<void>(manager().userVisibleURL("absolute")); }), noSuchItem);
    EXPECT_EQ(manager().userVisibleURL("fine"), "/home/user/Orvel Drive/a/b");
}

// Every kind of writer is run once, then every folder under the provider tree must be 0700 and
// every file 0600.
TEST_F(DomainManagerTest, EveryFileIsPrivate) {
    DomainManager domain = manager();
    domain.signalEnumerator(workingSetContainer);
    domain.disconnect("Paused", 0);
    domain.setMountPoint("/home/user/Orvel Drive");
    domain.writePathMap({{"f-1", "a"}});
    domain.writeGlobalProgress({}, {});
    static_cast<void>(domain.temporaryDirectoryURL());

    for (const auto& entry : std::filesystem::recursive_directory_iterator(container / "FileProvider")) {
        EXPECT_EQ(modeOf(entry.path()), entry.is_directory() ? 0700u : 0600u) << entry.path();
    }
}

}  // namespace
}  // namespace orvel::fp::test
