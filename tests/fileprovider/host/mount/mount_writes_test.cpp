/*
 * Exercises writes through the mount: shell redirects, editor-style saves, renames and moves,
 * folders made and removed, conflicts with changes made on the service, retried uploads, edits
 * that outlive a killed host, edits made while disconnected, and heavy concurrent writing. Many
 * tests hold one upload, or one answer, at the service so that a change through the mount lands at
 * a chosen moment. Each then releases the hold and waits with eventually for the service's items
 * and contents to settle. MountWritesTest adds helpers that read the service's state, wait on a
 * file's contents, and share one deadline across several waits.
 */
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <thread>

#include "core/api/drive_api.h"
#include "platform/preferences.h"
#include "shared/status/shared_state.h"
#include "tests/fileprovider/host/mount/mount_fixture.h"

namespace orvel::test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// Writes `bytes` through a descriptor the test holds open until `beforeClose` has run.
void writeHeldOpen(const std::filesystem::path& file, int flags, const std::string& bytes,
                   const std::function<void()>& beforeClose) {
    // O_CLOEXEC keeps the descriptor out of any process that the callback might start.
    const int descriptor = ::open(file.c_str(), flags | O_CLOEXEC);
    ASSERT_GE(descriptor, 0) << std::strerror(errno);
    EXPECT_EQ(::write(descriptor, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    // The callback runs after the bytes are written but before close, so a change it makes on the
    // service lands while the edited file is still open.
    beforeClose();
    EXPECT_EQ(::close(descriptor), 0) << std::strerror(errno);
}

class MountWritesTest : public MountTest {
protected:
    [[nodiscard]] std::filesystem::path documentsFolder() const { return personal / "Документы"; }

    [[nodiscard]] bool serviceHolds(const std::string& id, const std::string& bytes,
                                    std::chrono::seconds timeout = std::chrono::seconds(30)) {
        // Polls the service's stored contents of id until they equal bytes, for up to timeout (30
        // seconds unless given); an item with no contents never matches.
        return eventually([&] { return service.drive().contents(id) == bytes; }, timeout);
    }

    // The service's path of one item's requests ("/api/drive/items/<id>").
    [[nodiscard]] static std::string itemPath(const std::string& id) {
        // Built with DriveAPI::pathSegment so that a held path matches the one the requests carry,
        // for example itemPath(notes.id) + "/content/complete".
        return "/api/drive/items/" + DriveAPI::pathSegment(id);
    }

    // What is left until a test's one overall deadline, for eventually().
    [[nodiscard]] static std::chrono::seconds until(std::chrono::steady_clock::time_point deadline) {
        // Truncated to whole seconds and clamped at zero, so 20.7 s left gives 20 s, and a
        // deadline already passed gives 0 rather than a negative wait.
        return std::max(std::chrono::duration_cast<std::chrono::seconds>(deadline - std::chrono::steady_clock::now()),
                        std::chrono::seconds(0));
    }

    // Runs `rm file` and lets `held` go only once rm waits inside the mount
    // (or has already ended): released earlier, the removal would not meet
    // the request under way at all.
    [[nodiscard]] ProcessResult removeWhileHeld(const std::filesystem::path& file, fake::HeldRequest& held,
                                                std::chrono::steady_clock::time_point deadline) {
        BackgroundProcess removal("/bin/rm", {file.string()});
        // Being blocked in the unlinkat system call is taken as rm waiting on the mount; a quick
        // exit also ends the wait, so the test never hangs here.
        EXPECT_TRUE(eventually([&] { return removal.blockedIn(SYS_unlinkat) || removal.ended(); }, until(deadline)))
            << "rm never reached the mount";
        held.release();
        // finish waits for rm up to the same deadline and returns its exit code and output.
        return removal.finish(deadline);
    }

    // The live items of a folder by name (none: the space's root).
    [[nodiscard]] std::map<std::string, std::string> serviceFolder(const std::optional<std::string>& parent,
                                                                   const std::string& space = fake::personalSpace) {
        // Only files count: folders, trashed items and items of another space or parent are
        // skipped, and a file with no contents maps to "". Entries are keyed by name, so two live
        // files with the same name collapse into one.
        std::map<std::string, std::string> found;
        for (const fake::FakeItem& item : service.drive().items()) {
            if (item.parentId == parent && item.space == space && !item.isTrashed() && !item.isFolder()) {
                found[item.name] = service.drive().contents(item.id).value_or("");
            }
        }
        return found;
    }
};

TEST_F(MountWritesTest, FilesWrittenWithShellRedirectsReachTheServiceWithTheSameBytes) {
    // A new file, a file rewritten whole, and one appended to that was never
    // opened before; times and modes set afterwards are taken (and not kept).
    const ProcessResult written =
        shell(R"(printf 'line 1\nline 2\n' > "$1" && printf 'rewritten' > "$2" &&
                 printf ' and more' >> "$3" && touch "$2" && chmod 640 "$2")",
              {personal / "Документы" / "new.txt", personal / "notes.md", shared / "plan.txt"});
    ASSERT_EQ(written.exitCode, 0) << written.err;

    // The new file's id is not known beforehand, so it is looked up by name under Документы on
    // each round.
    std::optional<fake::FakeItem> created;
    EXPECT_TRUE(eventually([&] {
        created = liveItem("new.txt", documents.id);
        return created && service.drive().contents(created->id) == "line 1\nline 2\n";
    }));
    EXPECT_TRUE(serviceHolds(notes.id, "rewritten"));
    // plan.txt held "Q3\n", 3 bytes; appending " and more", 9 bytes, gives 12, which the size
    // check below also expects.
    EXPECT_TRUE(serviceHolds(plan.id, "Q3\n and more"));

    EXPECT_EQ(read(personal / "Документы" / "new.txt"), "line 1\nline 2\n");
    EXPECT_EQ(read(personal / "notes.md"), "rewritten");
    EXPECT_EQ(listed(personal / "Документы"), (std::vector<std::string>{"new.txt", "Отчёт.txt"}));
    // The size reported through the mount has to be the appended 12 bytes, not the 3 bytes of the
    // file first listed.
    EXPECT_EQ(std::filesystem::file_size(shared / "plan.txt"), 12U);
}

TEST_F(MountWritesTest, AnEditorStyleSaveGivesTheOriginalTheNewContentsAndKeepsItsIdentity) {
    const ProcessResult saved =
        shell(R"(printf 'second draft' > "$1" && mv "$1" "$2")", {personal / ".notes.md.swp", personal / "notes.md"});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;

    // The swap file is written and then renamed over notes.md, so the service keeps notes.id with
    // new contents, and no .notes.md.swp item is left in the root.
    EXPECT_TRUE(serviceHolds(notes.id, "second draft"));
    EXPECT_EQ(liveItem(".notes.md.swp", std::nullopt), std::nullopt);
    EXPECT_EQ(listed(personal), (std::vector<std::string>{"notes.md", "Документы"}));
    EXPECT_EQ(read(personal / "notes.md"), "second draft");
}

TEST_F(MountWritesTest, RenamesAndMovesWithinASpaceButRefusesAMoveToTheOtherSpace) {
    ProcessResult moved = runProcess("/bin/mv", {(personal / "notes.md").string(), (personal / "renamed.md").string()});
    ASSERT_EQ(moved.exitCode, 0) << moved.err;
    // Each move is checked on the service by notes.id: a rename changes only the name, and a move
    // changes only parentId.
    EXPECT_EQ(service.drive().item(notes.id)->name, "renamed.md");

    moved = runProcess("/bin/mv", {(personal / "renamed.md").string(), (personal / "Документы").string() + "/"});
    ASSERT_EQ(moved.exitCode, 0) << moved.err;
    EXPECT_EQ(service.drive().item(notes.id)->parentId, documents.id);
    EXPECT_EQ(listed(personal / "Документы"), (std::vector<std::string>{"renamed.md", "Отчёт.txt"}));
    EXPECT_EQ(listed(personal), std::vector<std::string>{"Документы"});

    // A move into the other space fails with the error that mv prints as "Operation not
    // supported". It leaves the item's parent and space as they were and records
    // Problem::crossSpace in the shared state read from the app group's preferences.
    moved = runProcess("/bin/mv", {(personal / "Документы" / "renamed.md").string(), shared.string() + "/"});
    EXPECT_NE(moved.exitCode, 0);
    EXPECT_THAT(moved.err, HasSubstr("Operation not supported"));
    EXPECT_EQ(service.drive().item(notes.id)->parentId, documents.id);
    EXPECT_EQ(service.drive().item(notes.id)->space, fake::personalSpace);
    EXPECT_THAT(listed(shared), Not(Contains("renamed.md")));
    EXPECT_EQ(SharedState(Preferences::suite(appGroup)).problem(), Problem::crossSpace);
}

TEST_F(MountWritesTest, RefusedRenamesChangeNothing) {
    const std::filesystem::path notesFile = personal / "notes.md";
    const std::filesystem::path reportFile = personal / "Документы" / "Отчёт.txt";
    const struct {
        std::filesystem::path from;
        std::filesystem::path to;
        unsigned int flags;
        int error;
    } cases[] = {
        {notesFile, reportFile, RENAME_EXCHANGE, EINVAL},
        {notesFile, reportFile, RENAME_NOREPLACE, EEXIST},
        // The root holds the two space folders and nothing else.
        {personal, mountPoint / "Renamed", 0, EACCES},
        {notesFile, mountPoint / "notes.md", 0, EACCES},
    };
    // renameat2 is called directly so that the flags reach the mount: an exchange is refused with
    // EINVAL, a no-replace onto an existing file with EEXIST, and a rename into or out of the root
    // with EACCES.
    for (const auto& item : cases) {
        EXPECT_EQ(::renameat2(AT_FDCWD, item.from.c_str(), AT_FDCWD, item.to.c_str(), item.flags), -1) << item.to;
        EXPECT_EQ(errno, item.error) << item.to;
    }
    // After the refusals both files keep their bytes, the root still lists just the two spaces,
    // and the service item is neither renamed nor trashed.
    EXPECT_EQ(read(notesFile), "# Notes\n");
    EXPECT_EQ(read(reportFile), "Выручка выросла.\n");
    EXPECT_EQ(listed(mountPoint), (std::vector<std::string>{"Мой диск", "Общий диск компании"}));
    EXPECT_EQ(service.drive().item(notes.id)->name, "notes.md");
    EXPECT_FALSE(service.drive().item(report.id)->isTrashed());
}

TEST_F(MountWritesTest, MakesAndRemovesFoldersAndFilesButNoFolderThatHoldsAnything) {
    // The new folder is checked without eventually, so mkdir has to return only once the folder
    // exists on the service; a parent of nullopt looks in the space's root.
    ProcessResult done = runProcess("/bin/mkdir", {(personal / "Новая").string()});
    ASSERT_EQ(done.exitCode, 0) << done.err;
    const std::optional<fake::FakeItem> made = liveItem("Новая", std::nullopt);
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->isFolder());

    // A folder that holds a file is refused with "Directory not empty", and nothing is trashed on
    // the service.
    done = runProcess("/bin/rmdir", {(personal / "Документы").string()});
    EXPECT_NE(done.exitCode, 0);
    EXPECT_THAT(done.err, HasSubstr("Directory not empty"));
    EXPECT_FALSE(service.drive().item(documents.id)->isTrashed());

    // rm trashes the service item rather than deleting it, and this is checked as soon as rm
    // returns.
    done = runProcess("/bin/rm", {(personal / "Документы" / "Отчёт.txt").string()});
    EXPECT_EQ(done.exitCode, 0) << done.err;
    EXPECT_TRUE(service.drive().item(report.id)->isTrashed());
    // Документы is now empty and Новая always was, so both rmdir calls succeed and both folders
    // end up trashed.
    for (const std::filesystem::path& folder : {personal / "Документы", personal / "Новая"}) {
        done = runProcess("/bin/rmdir", {folder.string()});
        EXPECT_EQ(done.exitCode, 0) << folder << done.err;
    }
    EXPECT_TRUE(service.drive().item(documents.id)->isTrashed());
    EXPECT_TRUE(service.drive().item(made->id)->isTrashed());
    EXPECT_EQ(listed(personal), std::vector<std::string>{"notes.md"});
}

TEST_F(MountWritesTest, AnEditOfAFileChangedOnTheServiceMeanwhileBecomesAConflictCopyBesideIt) {
    // The service's copy is replaced while the truncating write is still open, so the local edit
    // is based on a version the service no longer holds.
    writeHeldOpen(personal / "notes.md", O_WRONLY | O_TRUNC, "mine",
                  [&] { service.drive().replaceContent(notes.id, "theirs"); });

    std::optional<fake::FakeItem> copy;
    EXPECT_TRUE(eventually([&] {
        for (const fake::FakeItem& item : service.drive().items()) {
            // The copy is any root item other than notes.id whose name starts with "notes" and
            // whose contents are "mine"; its exact name is not assumed.
            if (item.id != notes.id && !item.parentId && item.name.starts_with("notes") &&
                service.drive().contents(item.id) == "mine") {
                copy = item;
            }
        }
        return copy.has_value();
    }));
    ASSERT_TRUE(copy);
    // The original keeps the service's version; the local edit survives only in the copy, which
    // the mount has to list and serve too.
    EXPECT_EQ(service.drive().contents(notes.id), "theirs");
    EXPECT_TRUE(eventually([&] {
        const std::vector<std::string> names = listed(personal);
        return std::find(names.begin(), names.end(), copy->name) != names.end();
    }));
    EXPECT_EQ(read(personal / "notes.md"), "theirs");
    EXPECT_EQ(read(personal / copy->name), "mine");
}

TEST_F(MountWritesTest, AnEditOfAFileGoneFromTheServiceCreatesItAgain) {
    // The append is made to the contents read through the mount while the service trashes the
    // item.
    writeHeldOpen(personal / "Документы" / "Отчёт.txt", O_WRONLY | O_APPEND, "И ещё.\n",
                  [&] { service.drive().trash(report.id); });

    std::optional<fake::FakeItem> again;
    EXPECT_TRUE(eventually([&] {
        again = liveItem("Отчёт.txt", documents.id);
        return again && service.drive().contents(again->id) == "Выручка выросла.\nИ ещё.\n";
    }));
    // The file comes back as a new item with a new id, holding the old text plus the appended
    // line.
    EXPECT_NE(again->id, report.id);
    EXPECT_EQ(read(personal / "Документы" / "Отчёт.txt"), "Выручка выросла.\nИ ещё.\n");
}

TEST_F(MountWritesTest, AFailedUploadIsSentAgain) {
    // The next two requests to the signed upload path fail with status 503. The shell write still
    // succeeds locally, and the contents have to arrive on a later try.
    service.failures().failNext(2, 503, {}, fake::signedUploadPath);
    const ProcessResult written = shell(R"(printf 'second try' > "$1")", {personal / "notes.md"});
    ASSERT_EQ(written.exitCode, 0) << written.err;

    EXPECT_TRUE(serviceHolds(notes.id, "second try"));
    EXPECT_EQ(read(personal / "notes.md"), "second try");
}

TEST_F(MountWritesTest, EditsSurviveAKillOfTheHostBeforeTheirUploadAndAreSentAfterARestart) {
    // Holding the next signed upload keeps that edit from completing before the host is killed.
    const std::shared_ptr<fake::HeldRequest> upload = service.failures().holdNext(fake::signedUploadPath);
    const ProcessResult written = shell(R"(printf 'after the crash' > "$1" && printf 'new' > "$2")",
                                        {personal / "notes.md", personal / "Документы" / "new.txt"});
    ASSERT_EQ(written.exitCode, 0) << written.err;
    ASSERT_TRUE(upload->waitUntilHeld(std::chrono::seconds(30)));

    // The host dies while the upload is held. Releasing the upload afterwards answers a process
    // that is gone, and the service still holds the old text of notes.md.
    mount->kill();
    upload->release();
    EXPECT_EQ(service.drive().contents(notes.id), "# Notes\n");
    // startMount may fail an assertion; HasFatalFailure stops the test there instead of checking a
    // mount that did not start.
    startMount();
    if (HasFatalFailure()) return;

    // The restarted mount has to send both edits, so they must have been kept on disk across the
    // kill.
    EXPECT_TRUE(serviceHolds(notes.id, "after the crash"));
    std::optional<fake::FakeItem> created;
    EXPECT_TRUE(eventually([&] {
        created = liveItem("new.txt", documents.id);
        return created && service.drive().contents(created->id) == "new";
    }));
    EXPECT_EQ(read(personal / "notes.md"), "after the crash");
}

TEST_F(MountWritesTest, WhileTheDomainIsDisconnectedEditsWaitAndNamespaceChangesAreRefused) {
    // While disconnected, a content edit is accepted locally and held back, but making a folder
    // fails with EAGAIN ("Resource temporarily unavailable").
    manager().disconnect("paused by the test", 0);
    const ProcessResult written = shell(R"(printf 'while paused' > "$1")", {personal / "notes.md"});
    ASSERT_EQ(written.exitCode, 0) << written.err;
    const ProcessResult made = runProcess("/bin/mkdir", {(personal / "Новая").string()});
    EXPECT_NE(made.exitCode, 0);
    EXPECT_THAT(made.err, HasSubstr("Resource temporarily unavailable"));
    // The mount serves the local edit while the service still has the old text.
    EXPECT_EQ(read(personal / "notes.md"), "while paused");
    EXPECT_EQ(service.drive().contents(notes.id), "# Notes\n");

    manager().reconnect();
    // Reconnecting is the only step left, and it lets the held edit go out.
    EXPECT_TRUE(serviceHolds(notes.id, "while paused"));
}

TEST_F(MountWritesTest, NewFilesRenamedOrRemovedBeforeTheyAreSentOnlyChangeLocalState) {
    manager().disconnect("paused by the test", 0);
    // Everything runs while disconnected: first.txt is written and then moved into Документы as
    // kept.txt, and dropped.txt is written and then removed, so none of them was sent before.
    const ProcessResult changed =
        shell(R"(printf 'kept' > "$1" && mv "$1" "$2" && printf 'dropped' > "$3" && rm "$3")",
              {personal / "first.txt", personal / "Документы" / "kept.txt", personal / "dropped.txt"});
    ASSERT_EQ(changed.exitCode, 0) << changed.err;
    EXPECT_EQ(listed(personal / "Документы"), (std::vector<std::string>{"kept.txt", "Отчёт.txt"}));
    EXPECT_EQ(read(personal / "Документы" / "kept.txt"), "kept");

    manager().reconnect();
    std::optional<fake::FakeItem> kept;
    EXPECT_TRUE(eventually([&] {
        kept = liveItem("kept.txt", documents.id);
        return kept && service.drive().contents(kept->id) == "kept";
    }));
    // Neither intermediate name may reach the service: only kept.txt is created, and the removed
    // file leaves no item behind.
    for (const fake::FakeItem& item : service.drive().items()) {
        EXPECT_NE(item.name, "first.txt");
        EXPECT_NE(item.name, "dropped.txt");
    }
}

TEST_F(MountWritesTest, ANewFileRenamedWhileItIsBeingCreatedEndsUnderItsNewNameOnly) {
    const std::shared_ptr<fake::HeldRequest> upload = service.failures().holdNext(fake::signedUploadPath);
    // The draft's upload is held, so the rename below happens while the file is still being
    // created.
    ASSERT_EQ(shell(R"(printf 'draft' > "$1")", {personal / "draft.txt"}).exitCode, 0);
    ASSERT_TRUE(upload->waitUntilHeld(std::chrono::seconds(30)));
    const ProcessResult moved =
        runProcess("/bin/mv", {(personal / "draft.txt").string(), (personal / "final.txt").string()});
    EXPECT_EQ(moved.exitCode, 0) << moved.err;
    upload->release();

    std::optional<fake::FakeItem> final;
    EXPECT_TRUE(eventually([&] {
        final = liveItem("final.txt", std::nullopt);
        // Both conditions are checked together, final.txt with the draft's bytes and no live
        // draft.txt, so an item left under the old name fails as well.
        return final && service.drive().contents(final->id) == "draft" && !liveItem("draft.txt", std::nullopt);
    }));
    EXPECT_EQ(listed(personal), (std::vector<std::string>{"final.txt", "notes.md", "Документы"}));
}

TEST_F(MountWritesTest, EveryFileClosedAfterWritingReachesTheServiceWhileMounted) {
    // Many opens and closes at once, as tar and a shell loop make them, so
    // closes on some kernel threads overlap opens on others.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    const std::filesystem::path source = work / "archive";
    std::filesystem::create_directory(source);
    std::map<std::string, std::string> extracted;
    // Two hundred files, each naming itself in its contents, so a mix-up between files shows in
    // the comparison.
    for (int number = 0; number < 200; ++number) {
        const std::string name = "file" + std::to_string(number) + ".txt";
        extracted[name] = "bytes of " + name + "\n";
        write(source / name, extracted[name]);
    }
    const std::filesystem::path archive = work / "archive.tar";
    ASSERT_EQ(runProcess("/bin/tar", {"-cf", archive.string(), "-C", source.string(), "."}).exitCode, 0);
    // Made through the mount and then looked up at once without eventually, so the folder's
    // service id is known for the expected listing.
    ASSERT_TRUE(std::filesystem::create_directory(personal / "Архив"));
    const std::optional<fake::FakeItem> made = liveItem("Архив", std::nullopt);
    ASSERT_TRUE(made);

    struct Target {
        std::filesystem::path folder;
        std::optional<std::string> id;  // none: the space's root
        std::string space;
        std::map<std::string, std::string> expected;
    };
    // Each target expects the 200 extracted files plus what it already held: Отчёт.txt in
    // Документы and plan.txt at the shared root, while the new Архив starts empty.
    std::vector<Target> targets = {{documentsFolder(), documents.id, fake::personalSpace, extracted},
                                   {personal / "Архив", made->id, fake::personalSpace, extracted},
                                   {shared, std::nullopt, fake::sharedSpace, extracted}};
    targets[0].expected["Отчёт.txt"] = "Выручка выросла.\n";
    targets[2].expected["plan.txt"] = "Q3\n";

    // Three tar extractions and a shell loop of 1000 appends to log.txt all run at the same time.
    std::vector<std::unique_ptr<BackgroundProcess>> writers;
    for (const Target& target : targets) {
        writers.push_back(std::make_unique<BackgroundProcess>(
            "/bin/tar", std::vector<std::string>{"-xf", archive.string(), "-C", target.folder.string()}));
    }
    writers.push_back(std::make_unique<BackgroundProcess>(
        "/bin/sh",
        std::vector<std::string>{"-c", R"(i=0; while [ $i -lt 1000 ]; do echo "line $i" >> "$1"; i=$((i+1)); done)",
                                 "sh", (personal / "log.txt").string()}));
    // Every writer has to end by the one shared deadline before any service state is checked.
    for (const std::unique_ptr<BackgroundProcess>& writer : writers) {
        const ProcessResult done = writer->finish(deadline);
        EXPECT_EQ(done.exitCode, 0) << done.err;
    }
    std::string log;
    for (int line = 0; line < 1000; ++line) log += "line " + std::to_string(line) + "\n";

    for (const Target& target : targets) {
        std::map<std::string, std::string> found;
        // found keeps the last result, so a failure can report how many files reached the service.
        EXPECT_TRUE(eventually([&] { return (found = serviceFolder(target.id, target.space)) == target.expected; },
                               until(deadline)))
            << target.folder << ": " << found.size() << " of " << target.expected.size() << " files on the service";
    }
    // On failure this prints the service's and the mount's log sizes and the entries of the
    // manager folder's dirty folder.
    EXPECT_TRUE(eventually([&] { return serviceFolder(std::nullopt)["log.txt"] == log; }, until(deadline)))
        << serviceFolder(std::nullopt)["log.txt"].size() << " of " << log.size() << " bytes; mount has "
        << read(personal / "log.txt").size() << "; "
        << ::testing::PrintToString(entries(manager().folder().dirtyFolder()));
}

TEST_F(MountWritesTest, AnOpenFileThatWasUnlinkedKeepsWorkingThroughItsDescriptorsAndIsNotSent) {
    struct Case {
        std::string name;
        int flags;
    };
    // A file of the service opened for reading and writing, and a new one
    // made and removed at once (how programs make anonymous temporary files).
    const Case cases[] = {{"notes.md", O_RDWR}, {"scratch.tmp", O_RDWR | O_CREAT | O_EXCL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file = personal / c.name;
        // Mode 0600 only has an effect for the O_CREAT case.
        const int descriptor = ::open(file.c_str(), c.flags | O_CLOEXEC, 0600);
        ASSERT_GE(descriptor, 0) << std::strerror(errno);
        // The name is removed right after opening, so every call below goes through the descriptor
        // alone.
        ASSERT_EQ(::unlink(file.c_str()), 0) << std::strerror(errno);

        const std::string bytes = "kept while open";
        EXPECT_EQ(::pwrite(descriptor, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()))
            << std::strerror(errno);
        struct stat status {};
        EXPECT_EQ(::fstat(descriptor, &status), 0) << std::strerror(errno);
        EXPECT_EQ(status.st_size, static_cast<off_t>(bytes.size()));
        // back is 64 zeroed bytes, so the 15 bytes of "kept while open" leave a terminating zero
        // for the std::string built from it.
        char back[64] = {};
        EXPECT_EQ(::pread(descriptor, back, sizeof back, 0), static_cast<ssize_t>(bytes.size()))
            << std::strerror(errno);
        EXPECT_EQ(std::string(back), bytes);
        // Shrinking through the descriptor has to show in fstat as size 4.
        EXPECT_EQ(::ftruncate(descriptor, 4), 0) << std::strerror(errno);
        EXPECT_EQ(::fstat(descriptor, &status), 0) << std::strerror(errno);
        EXPECT_EQ(status.st_size, 4);
        EXPECT_EQ(::close(descriptor), 0);
        EXPECT_FALSE(std::filesystem::exists(file));
    }
    // The mount still serves, and nothing of either file went to the service.
    EXPECT_EQ(listed(personal), std::vector<std::string>{"Документы"});
    // The unlink trashed notes.md on the service, but nothing written through the descriptor
    // afterwards is uploaded, so its contents stay "# Notes\n".
    EXPECT_TRUE(service.drive().item(notes.id)->isTrashed());
    EXPECT_EQ(service.drive().contents(notes.id), "# Notes\n");
    EXPECT_EQ(liveItem("scratch.tmp", std::nullopt), std::nullopt);
}

TEST_F(MountWritesTest, RemovingAFileWhoseRewriteIsStillBeingSentSucceeds) {
    // The service has taken the new contents but its answer has not come back.
    const std::shared_ptr<fake::HeldRequest> answer =
        service.failures().holdAnswerNext(itemPath(notes.id) + "/content/complete");
    // The completion call for this rewrite, itemPath(notes.id) + "/content/complete", is the one
    // whose answer is held; the shell write returns without waiting for it.
    ASSERT_EQ(shell(R"(printf 'rewritten' > "$1")", {personal / "notes.md"}).exitCode, 0);
    ASSERT_TRUE(answer->waitUntilHeld(std::chrono::seconds(30)));

    // rm is released into the mount while the answer is still held and has to succeed, and the
    // item then ends trashed on the service.
    const ProcessResult result =
        removeWhileHeld(personal / "notes.md", *answer, std::chrono::steady_clock::now() + std::chrono::seconds(30));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(eventually([&] { return service.drive().item(notes.id)->isTrashed(); }));
    EXPECT_EQ(listed(personal), std::vector<std::string>{"Документы"});
}

TEST_F(MountWritesTest, RemovingANewFileWhileItIsBeingCreatedRemovesTheCreatedItem) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    struct Case {
        std::string name;
        std::function<std::shared_ptr<fake::HeldRequest>()> hold;
    };
    // The bytes still on their way, and the item made on the service with its
    // answer not yet back: either way the mount does not know the item's id yet.
    const Case cases[] = {
        {"sending.txt", [&] { return service.failures().holdNext(fake::signedUploadPath); }},
        {"created.txt", [&] { return service.failures().holdAnswerNext("/api/drive/uploads/"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<fake::HeldRequest> held = c.hold();
        // Creations are counted before the write, so the assertion below shows that exactly one
        // creation started for this file.
        const std::size_t creations = service.requests().count("/api/drive/uploads");
        ASSERT_EQ(shell(R"(printf 'short-lived' > "$1")", {personal / c.name}).exitCode, 0);
        ASSERT_TRUE(held->waitUntilHeld(until(deadline)));
        ASSERT_EQ(service.requests().count("/api/drive/uploads"), creations + 1);

        // Both cases release the hold only once rm waits in the mount, and each has to leave no
        // live item by that name.
        const ProcessResult result = removeWhileHeld(personal / c.name, *held, deadline);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_THAT(listed(personal), Not(Contains(c.name)));
        EXPECT_TRUE(eventually([&] { return !liveItem(c.name, std::nullopt); }, until(deadline)));
    }
    EXPECT_EQ(listed(personal), (std::vector<std::string>{"notes.md", "Документы"}));
    // After both cases the root of the personal space holds only notes.md with its first bytes.
    EXPECT_EQ(serviceFolder(std::nullopt), (std::map<std::string, std::string>{{"notes.md", "# Notes\n"}}));
}

TEST_F(MountWritesTest, AListingTakenBeforeAFolderWasMadeOrRemovedDoesNotUndoIt) {
    // old is made on the service and signalled, so the mount knows it before the held listing is
    // taken.
    const fake::FakeItem old = service.drive().addFolder("personal", "old");
    manager().signalEnumerator(fp::workingSetContainer);
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(personal / "old"); }));
    // Added on the service without a signal: it shows once the listing below is taken in.
    service.drive().addFile("personal", "marker.txt", "m", std::nullopt, "text/plain");

    // The listing is made on the service now and answered after the changes below.
    const std::shared_ptr<fake::HeldRequest> listing = service.failures().holdAnswerNext("/api/drive/list");
    // The listing request goes out now and its answer is held, so it describes the folder before
    // the mkdir and rmdir below.
    static_cast<void>(listed(personal));
    ASSERT_TRUE(listing->waitUntilHeld(std::chrono::seconds(30)));
    ASSERT_EQ(::mkdir((personal / "new").c_str(), 0700), 0) << std::strerror(errno);
    ASSERT_EQ(::rmdir((personal / "old").c_str()), 0) << std::strerror(errno);
    listing->release();

    // marker.txt shows only once the stale listing has been taken in, so the checks below test
    // that it neither removed new nor brought back old.
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(personal / "marker.txt"); }));
    EXPECT_TRUE(std::filesystem::is_directory(personal / "new"));
    EXPECT_FALSE(std::filesystem::exists(personal / "old"));
    EXPECT_EQ(listed(personal), (std::vector<std::string>{"marker.txt", "new", "notes.md", "Документы"}));
    // The rmdir reached the service and trashed old, so the stale listing did not keep it alive.
    EXPECT_TRUE(service.drive().item(old.id)->isTrashed());
}

TEST_F(MountWritesTest, ANewFileReportedByTheServiceBeforeItsCreationIsAnsweredKeepsItsName) {
    const std::shared_ptr<fake::HeldRequest> answer = service.failures().holdAnswerNext("/api/drive/uploads/");
    // The creation's answer is held, so the mount does not yet know the service id of file11.txt.
    ASSERT_EQ(shell(R"(printf 'eleven' > "$1")", {personal / "file11.txt"}).exitCode, 0);
    ASSERT_TRUE(answer->waitUntilHeld(std::chrono::seconds(30)));
    // The change feed brings the new item while its creation still waits for the answer.
    manager().signalEnumerator(fp::workingSetContainer);
    // While the answer is held, the listing has to grow to four entries, one more than the three
    // it must settle to after the release.
    EXPECT_TRUE(eventually([&] { return listed(personal).size() == 4; }));
    answer->release();

    EXPECT_TRUE(eventually([&] {
        return listed(personal) == std::vector<std::string>{"file11.txt", "notes.md", "Документы"};
    }));
    EXPECT_EQ(read(personal / "file11.txt"), "eleven");
    // The service ends with two live root files, notes.md and one file11.txt, and no second copy
    // from the change feed.
    EXPECT_EQ(serviceFolder(std::nullopt).size(), 2U);
}

}  // namespace
}  // namespace orvel::test
