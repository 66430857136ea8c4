/*
 * End-to-end tests run the built OrvelDriveFileProvider program as a child process against the
 * fake drive service, through the fixture's run, which also checks that no token or signed URL
 * appears in either output. Each test seeds or changes the fake drive and runs one or more
 * commands. It then reads the JSON lines on stdout, the error text on stderr, the exit code, and
 * what is left in output folders, the domain's temporary folder and the stored anchor file. Exit
 * codes split three ways here: 0 for success, 1 for failures printed as an error domain and code,
 * 2 for bad usage. Several tests depend on state from an earlier run in the same test, such as the
 * anchor file written by changes or the items made by mkdir and put.
 */
#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>

#include "tests/fileprovider/host/host_fixture.h"

namespace orvel::test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using ::testing::UnorderedElementsAre;

TEST_F(HostProgramTest, ItemAndListingsShowTheDriveAsTheExtensionReportsIt) {
    const HostRun item = run({"item", report.id});
    // PrintToString uses the fixture's PrintTo, so a failure shows the exit code, stdout and
    // stderr together.
    ASSERT_EQ(item.exitCode, 0) << ::testing::PrintToString(item);
    const nlohmann::json shown = item.line();
    EXPECT_EQ(shown["id"], report.id);
    EXPECT_EQ(shown["parent"], documents.id);
    EXPECT_EQ(shown["name"], "Отчёт.txt");
    EXPECT_EQ(shown["kind"], "file");
    EXPECT_EQ(shown["size"], report.size);
    // The program prints the version as a string, while the fake item keeps it as a number.
    EXPECT_EQ(shown["version"], std::to_string(report.version));

    // The root lists the two space folders in this order, and ls on a space or folder lists only
    // its direct children; space.shared is seeded empty, so its listing prints no line.
    EXPECT_EQ(identifiers(run({"ls"})), (std::vector<std::string>{"space.personal", "space.shared"}));
    EXPECT_THAT(identifiers(run({"ls", "space.personal"})), UnorderedElementsAre(documents.id, notes.id));
    EXPECT_THAT(identifiers(run({"ls", documents.id})), UnorderedElementsAre(report.id));
    EXPECT_TRUE(run({"ls", "space.shared"}).out.empty());
}

TEST_F(HostProgramTest, ErrorsExitWithOneAndNameTheirDomainAndCode) {
    struct Case {
        std::vector<std::string> arguments;
        std::string printed;
    };
    // A folder fetched and a file listed print the same code as a missing identifier, while
    // fetching into a folder that does not exist prints a different domain.
    const std::vector<Case> cases{
        {{"item", "no-such-id"}, "NSFileProviderErrorDomain -1005"},
        {{"fetch", "no-such-id", "--out", work.path().string()}, "NSFileProviderErrorDomain -1005"},
        {{"fetch", documents.id, "--out", work.path().string()}, "NSFileProviderErrorDomain -1005"},  // a folder
        {{"ls", report.id}, "NSFileProviderErrorDomain -1005"},                                       // a file
        {{"rm", "no-such-id"}, "NSFileProviderErrorDomain -1005"},
        {{"fetch", report.id, "--out", (work / "missing").string()}, "NSCocoaErrorDomain 260"},
    };
    for (const Case& test : cases) {
        // Labels each failure with the command and its first argument so the failing case can be
        // told apart.
        SCOPED_TRACE(test.arguments.front() + " " + test.arguments.at(1));
        const HostRun failed = run(test.arguments);
        EXPECT_EQ(failed.exitCode, 1);
        EXPECT_THAT(failed.err, StartsWith(test.printed));
        EXPECT_TRUE(failed.out.empty()) << failed.out;
    }
    // No failed fetch leaves a file in the work folder.
    EXPECT_TRUE(entries(work.path()).empty());
}

TEST_F(HostProgramTest, BadUsageExitsWithTwoAndShowsTheUsage) {
    // Each of these is refused: no arguments, an unknown command, fetch without --out, rm with an
    // option it does not take, and a --cancel-after value that is not a number.
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {}, {"list"}, {"fetch", report.id}, {"rm", report.id, "--name", "x"}, {"ls", "--cancel-after", "x"}}) {
        const HostRun refused = run(arguments);
        EXPECT_EQ(refused.exitCode, 2) << ::testing::PrintToString(refused);
        EXPECT_THAT(refused.err, HasSubstr("usage: OrvelDriveFileProvider"));
        EXPECT_TRUE(refused.out.empty());
    }
    // Unlike bad usage, help prints the usage to stdout and exits 0.
    const HostRun help = run({"help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_THAT(help.out, HasSubstr("fetch ID --out DIR"));
}

TEST_F(HostProgramTest, FetchPlacesTheContentsUnderTheSafeNameAndNeverOverwrites) {
    // A control character is no part of a local name.
    const fake::FakeItem tabbed = service.drive().addFile("personal", "a\tb.txt", "first", std::nullopt, "text/plain");
    const std::filesystem::path out = work / "out";
    std::filesystem::create_directory(out);

    // The tab in the service name becomes an underscore in the local name, a_b.txt.
    const HostRun first = run({"fetch", tabbed.id, "--out", out.string()});
    ASSERT_EQ(first.exitCode, 0) << ::testing::PrintToString(first);
    EXPECT_EQ(first.line()["path"], (out / "a_b.txt").string());
    EXPECT_EQ(first.line()["item"]["id"], tabbed.id);
    EXPECT_EQ(read(out / "a_b.txt"), "first");

    service.drive().replaceContent(tabbed.id, "second");
    // A second fetch into the same folder gets a numbered name, a_b (2).txt, and leaves the first
    // file's bytes as they were.
    const HostRun second = run({"fetch", tabbed.id, "--out", out.string()});
    ASSERT_EQ(second.exitCode, 0) << ::testing::PrintToString(second);
    EXPECT_EQ(second.line()["path"], (out / "a_b (2).txt").string());
    EXPECT_EQ(read(out / "a_b (2).txt"), "second");
    EXPECT_EQ(read(out / "a_b.txt"), "first");

    // Downloads pass through the domain's temporary folder and must not stay there after the
    // fetch.
    EXPECT_TRUE(entries(temporaryFolder()).empty()) << "a download stayed in the temporary folder";
}

TEST_F(HostProgramTest, CancellingAnswersUserCancelledAndLeavesNothingBehind) {
    const std::filesystem::path out = work / "out";
    std::filesystem::create_directory(out);
    // --cancel-after 0 cancels each command at once; all three fail with the same cancellation
    // error and write nothing to stdout.
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"fetch", report.id, "--out", out.string(), "--cancel-after", "0"},
             {"ls", "space.personal", "--cancel-after", "0"},
             {"changes", "--cancel-after", "0"},
         }) {
        const HostRun cancelled = run(arguments);
        EXPECT_EQ(cancelled.exitCode, 1) << arguments.front();
        EXPECT_THAT(cancelled.err, StartsWith("NSCocoaErrorDomain 3072")) << arguments.front();
        EXPECT_TRUE(cancelled.out.empty()) << cancelled.out;
    }
    EXPECT_TRUE(entries(out).empty());
    EXPECT_TRUE(entries(temporaryFolder()).empty());
    // A cancelled changes run never writes the anchor file.
    EXPECT_FALSE(std::filesystem::exists(manager().folder().path() / "host" / "anchor"));
}

TEST_F(HostProgramTest, RemoveSendsItemsToTheServicesTrashUnlessTheBaseOrTheContentsSayOtherwise) {
    // Removing sends the item to the service's trash rather than deleting it for good.
    const HostRun removed = run({"rm", notes.id});
    ASSERT_EQ(removed.exitCode, 0) << ::testing::PrintToString(removed);
    EXPECT_EQ(removed.line(), (nlohmann::json{{"deleted", notes.id}}));
    EXPECT_TRUE(service.drive().item(notes.id)->isTrashed());

    // A base version that does not match the folder's fails with its own code before anything is
    // trashed.
    const HostRun stale = run({"rm", documents.id, "--recursive", "--base", "999"});
    EXPECT_EQ(stale.exitCode, 1);
    EXPECT_THAT(stale.err, StartsWith("NSFileProviderErrorDomain -1006"));
    // A non-empty folder removed without --recursive fails with yet another code.
    const HostRun notEmpty = run({"rm", documents.id});
    EXPECT_EQ(notEmpty.exitCode, 1);
    EXPECT_THAT(notEmpty.err, StartsWith("NSFileProviderErrorDomain -1007"));
    EXPECT_FALSE(service.drive().item(documents.id)->isTrashed());

    // With --recursive the folder and what it holds are trashed, so the personal space then lists
    // nothing, notes being trashed already.
    const HostRun recursive = run({"rm", documents.id, "--recursive"});
    ASSERT_EQ(recursive.exitCode, 0) << ::testing::PrintToString(recursive);
    EXPECT_TRUE(service.drive().item(documents.id)->isTrashed());
    EXPECT_TRUE(run({"ls", "space.personal"}).out.empty());
}

TEST_F(HostProgramTest, ChangesListTheWorkingSetFirstThenReportWhatChangedSinceTheStoredAnchor) {
    // Without an anchor file, changes lists the whole working set as updated lines, then ends with
    // one line holding the new anchor.
    const HostRun listed = run({"changes"});
    ASSERT_EQ(listed.exitCode, 0) << ::testing::PrintToString(listed);
    std::vector<nlohmann::json> lines = listed.lines();
    ASSERT_FALSE(lines.empty());
    // The last line is the anchor; taking it off leaves only the updated lines.
    const nlohmann::json listedAnchor = lines.back();
    lines.pop_back();
    std::vector<std::string> updated;
    for (const nlohmann::json& line : lines) updated.push_back(line.at("updated").at("id"));
    EXPECT_THAT(updated, UnorderedElementsAre("space.personal", "space.shared", documents.id, report.id, notes.id));
    const std::filesystem::path anchorFile = manager().folder().path() / "host" / "anchor";
    EXPECT_EQ(listedAnchor, (nlohmann::json{{"anchor", read(anchorFile)}}));
    struct stat status {};
    // The anchor file must be readable and writable by its owner alone, mode 0600.
    ASSERT_EQ(::stat(anchorFile.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    // The anchor stands for what was listed: nothing has changed since.
    const HostRun unchanged = run({"changes"});
    ASSERT_EQ(unchanged.exitCode, 0);
    // Run again from the stored anchor, changes prints only the anchor line, the same one as
    // before.
    EXPECT_EQ(unchanged.lines(), (std::vector<nlohmann::json>{listedAnchor}));
    // anchor prints the stored anchor without listing anything.
    const HostRun anchor = run({"anchor"});
    ASSERT_EQ(anchor.exitCode, 0);
    EXPECT_EQ(anchor.line()["anchor"], read(anchorFile));

    // Elsewhere, in pages of one change each: the program asks while more are coming.
    service.drive().setPageSize(1);
    service.drive().rename(notes.id, "notes-renamed.md");
    service.drive().trash(report.id);
    service.drive().addFile("shared", "new.csv", "a,b\n");
    // Each of the rename, trash and add is reported once: the trashed item as deleted by
    // identifier, the others as updated under their current name.
    const HostRun changed = run({"changes"});
    ASSERT_EQ(changed.exitCode, 0) << ::testing::PrintToString(changed);
    std::vector<std::string> reported;
    for (const nlohmann::json& line : changed.lines()) {
        if (line.contains("updated")) reported.push_back("updated " + line["updated"]["name"].get<std::string>());
        if (line.contains("deleted")) reported.push_back("deleted " + line["deleted"].get<std::string>());
    }
    EXPECT_THAT(reported, UnorderedElementsAre("updated notes-renamed.md", "deleted " + report.id, "updated new.csv"));
    // The anchor file is moved on to the anchor printed last.
    EXPECT_EQ(changed.lines().back(), (nlohmann::json{{"anchor", read(anchorFile)}}));
}

TEST_F(HostProgramTest, AnAnchorTheExtensionCannotUseMeansListingTheWorkingSetAgain) {
    const std::filesystem::path anchorFile = manager().folder().path() / "host" / "anchor";
    // The folder is made by hand so the bad anchor can be written before any run.
    std::filesystem::create_directories(anchorFile.parent_path());
    // As the program makes its own folder: open to nobody else.
    std::filesystem::permissions(anchorFile.parent_path(), std::filesystem::perms::owner_all);
    write(anchorFile, "not an anchor");

    // An anchor the extension cannot use is no error: the program lists the working set again and
    // replaces the file.
    const HostRun relisted = run({"changes"});
    ASSERT_EQ(relisted.exitCode, 0) << ::testing::PrintToString(relisted);
    EXPECT_EQ(relisted.lines().size(), 6u) << "the two space folders, three items and the anchor";
    // The replacement has the same form as the anchors the program writes itself.
    EXPECT_THAT(read(anchorFile), StartsWith("v1:p="));
}

TEST_F(HostProgramTest, ADomainThatIsNotRegisteredOrIsPausedIsRefused) {
    // Disconnecting pauses the domain; the program refuses it and shows the reason given here.
    manager().disconnect("Paused by the user", 0);
    const HostRun paused = run({"ls"});
    EXPECT_EQ(paused.exitCode, 1);
    EXPECT_THAT(paused.err, HasSubstr("paused"));
    EXPECT_THAT(paused.err, HasSubstr("Paused by the user"));
    EXPECT_TRUE(paused.out.empty());

    // Reconnecting makes the same command work again, so the refusal came from the pause alone.
    manager().reconnect();
    EXPECT_EQ(run({"ls"}).exitCode, 0);

    // Once the domain is removed from the registry, the program fails with a file-provider error
    // instead of the paused message.
    registry().remove(domain);
    const HostRun removed = run({"ls"});
    EXPECT_EQ(removed.exitCode, 1);
    EXPECT_THAT(removed.err, StartsWith("NSFileProviderErrorDomain -2013"));
}

TEST_F(HostProgramTest, WithoutTokensTheServiceCallsAnswerNotAuthenticated) {
    // Clearing the keychain item leaves the domain registered but without tokens, so the listing
    // call to the service fails.
    tokenStorage().clear();
    const HostRun signedOut = run({"ls", "space.personal"});
    EXPECT_EQ(signedOut.exitCode, 1);
    EXPECT_THAT(signedOut.err, StartsWith("NSFileProviderErrorDomain -1000"));
}

TEST_F(HostProgramTest, StaleTemporaryFilesArePurgedAtStart) {
    const std::filesystem::path folder = manager().temporaryDirectoryURL();
    write(folder / "stale", "left by a killed run");
    write(folder / "fresh", "a running download");
    // The access and modification times of stale are both set two days back; fresh keeps the
    // current time, so only stale counts as old.
    const timeval twoDaysAgo{.tv_sec = ::time(nullptr) - 2 * 24 * 3600, .tv_usec = 0};
    const timeval times[2] = {twoDaysAgo, twoDaysAgo};
    ASSERT_EQ(::utimes((folder / "stale").c_str(), times), 0);

    // Running ls is enough to trigger the purge at start.
    ASSERT_EQ(run({"ls"}).exitCode, 0);
    EXPECT_EQ(entries(folder), (std::vector<std::string>{"fresh"}));
}

// Creation and modification: mkdir, put, update, rename and move, each
// checked by listing and fetching afterwards.
TEST_F(HostProgramTest, CreationAndModificationRoundTrip) {
    const std::filesystem::path out = work / "out";
    std::filesystem::create_directory(out);
    const std::filesystem::path local = work / "local.txt";
    write(local, "first draft\n");

    const HostRun folder = run({"mkdir", "space.personal", "Drafts"});
    ASSERT_EQ(folder.exitCode, 0) << ::testing::PrintToString(folder);
    // The new folder's id is kept for every later step.
    const std::string folderID = folder.line()["id"];
    EXPECT_EQ(folder.line()["kind"], "folder");

    const HostRun put = run({"put", folderID, local.string(), "--name", "draft.txt"});
    ASSERT_EQ(put.exitCode, 0) << ::testing::PrintToString(put);
    const std::string fileID = put.line()["id"];
    EXPECT_EQ(put.line()["name"], "draft.txt");
    EXPECT_EQ(put.line()["parent"], folderID);
    // 12 is the byte length of "first draft" plus its newline.
    EXPECT_EQ(put.line()["size"], 12);
    EXPECT_EQ(identifiers(run({"ls", folderID})), (std::vector<std::string>{fileID}));

    const HostRun fetched = run({"fetch", fileID, "--out", out.string()});
    ASSERT_EQ(fetched.exitCode, 0) << ::testing::PrintToString(fetched);
    EXPECT_EQ(read(fetched.line()["path"].get<std::string>()), "first draft\n");

    write(local, "second draft, longer\n");
    const HostRun updated = run({"update", fileID, local.string()});
    ASSERT_EQ(updated.exitCode, 0) << ::testing::PrintToString(updated);
    // Uploading new contents gives the file a new version.
    EXPECT_NE(updated.line()["version"], put.line()["version"]);
    const HostRun refetched = run({"fetch", fileID, "--out", out.string()});
    ASSERT_EQ(refetched.exitCode, 0) << ::testing::PrintToString(refetched);
    EXPECT_EQ(read(refetched.line()["path"].get<std::string>()), "second draft, longer\n");

    const HostRun renamed = run({"rename", fileID, "final.txt"});
    ASSERT_EQ(renamed.exitCode, 0) << ::testing::PrintToString(renamed);
    EXPECT_EQ(renamed.line()["name"], "final.txt");
    EXPECT_EQ(service.drive().item(fileID)->name, "final.txt");

    const HostRun moved = run({"move", fileID, "space.personal"});
    ASSERT_EQ(moved.exitCode, 0) << ::testing::PrintToString(moved);
    EXPECT_EQ(moved.line()["parent"], "space.personal");
    // Moving to the space root leaves the service item with no parent id; the space shows as the
    // parent only in the program's output.
    EXPECT_EQ(service.drive().item(fileID)->parentId, std::nullopt);
    EXPECT_TRUE(run({"ls", folderID}).out.empty());

    // The folder is empty by now, so rm succeeds without --recursive; the file is then removed
    // from the personal space.
    ASSERT_EQ(run({"rm", folderID}).exitCode, 0);
    ASSERT_EQ(run({"rm", fileID}).exitCode, 0);
    EXPECT_THAT(identifiers(run({"ls", "space.personal"})), UnorderedElementsAre(documents.id, notes.id));
    EXPECT_TRUE(entries(temporaryFolder()).empty());
}

}  // namespace
}  // namespace orvel::test
