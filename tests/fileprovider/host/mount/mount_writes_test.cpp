#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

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
    const int descriptor = ::open(file.c_str(), flags | O_CLOEXEC);
    ASSERT_GE(descriptor, 0) << std::strerror(errno);
    EXPECT_EQ(::write(descriptor, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    beforeClose();
    EXPECT_EQ(::close(descriptor), 0) << std::strerror(errno);
}

class MountWritesTest : public MountTest {
protected:
    std::filesystem::path personal;
    std::filesystem::path shared;

    void SetUp() override {
        MountTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        personal = mountPoint / "Мой диск";
        shared = mountPoint / "Общий диск компании";
    }

    [[nodiscard]] bool serviceHolds(const std::string& id, const std::string& bytes) {
        return eventually([&] { return service.drive().contents(id) == bytes; });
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

    std::optional<fake::FakeItem> created;
    EXPECT_TRUE(eventually([&] {
        created = liveItem("new.txt", documents.id);
        return created && service.drive().contents(created->id) == "line 1\nline 2\n";
    }));
    EXPECT_TRUE(serviceHolds(notes.id, "rewritten"));
    EXPECT_TRUE(serviceHolds(plan.id, "Q3\n and more"));

    EXPECT_EQ(read(personal / "Документы" / "new.txt"), "line 1\nline 2\n");
    EXPECT_EQ(read(personal / "notes.md"), "rewritten");
    EXPECT_EQ(listed(personal / "Документы"), (std::vector<std::string>{"new.txt", "Отчёт.txt"}));
    EXPECT_EQ(std::filesystem::file_size(shared / "plan.txt"), 12U);
}

TEST_F(MountWritesTest, AnEditorStyleSaveGivesTheOriginalTheNewContentsAndKeepsItsIdentity) {
    const ProcessResult saved =
        shell(R"(printf 'second draft' > "$1" && mv "$1" "$2")", {personal / ".notes.md.swp", personal / "notes.md"});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;

    EXPECT_TRUE(serviceHolds(notes.id, "second draft"));
    EXPECT_EQ(liveItem(".notes.md.swp", std::nullopt), std::nullopt);
    EXPECT_EQ(listed(personal), (std::vector<std::string>{"notes.md", "Документы"}));
    EXPECT_EQ(read(personal / "notes.md"), "second draft");
}

TEST_F(MountWritesTest, RenamesAndMovesWithinASpaceButRefusesAMoveToTheOtherSpace) {
    ProcessResult moved = runProcess("/bin/mv", {(personal / "notes.md").string(), (personal / "renamed.md").string()});
    ASSERT_EQ(moved.exitCode, 0) << moved.err;
    EXPECT_EQ(service.drive().item(notes.id)->name, "renamed.md");

    moved = runProcess("/bin/mv", {(personal / "renamed.md").string(), (personal / "Документы").string() + "/"});
    ASSERT_EQ(moved.exitCode, 0) << moved.err;
    EXPECT_EQ(service.drive().item(notes.id)->parentId, documents.id);
    EXPECT_EQ(listed(personal / "Документы"), (std::vector<std::string>{"renamed.md", "Отчёт.txt"}));
    EXPECT_EQ(listed(personal), std::vector<std::string>{"Документы"});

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
    for (const auto& item : cases) {
        EXPECT_EQ(::renameat2(AT_FDCWD, item.from.c_str(), AT_FDCWD, item.to.c_str(), item.flags), -1) << item.to;
        EXPECT_EQ(errno, item.error) << item.to;
    }
    EXPECT_EQ(read(notesFile), "# Notes\n");
    EXPECT_EQ(read(reportFile), "Выручка выросла.\n");
    EXPECT_EQ(listed(mountPoint), (std::vector<std::string>{"Мой диск", "Общий диск компании"}));
    EXPECT_EQ(service.drive().item(notes.id)->name, "notes.md");
    EXPECT_FALSE(service.drive().item(report.id)->isTrashed());
}

TEST_F(MountWritesTest, MakesAndRemovesFoldersAndFilesButNoFolderThatHoldsAnything) {
    ProcessResult done = runProcess("/bin/mkdir", {(personal / "Новая").string()});
    ASSERT_EQ(done.exitCode, 0) << done.err;
    const std::optional<fake::FakeItem> made = liveItem("Новая", std::nullopt);
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->isFolder());

    done = runProcess("/bin/rmdir", {(personal / "Документы").string()});
    EXPECT_NE(done.exitCode, 0);
    EXPECT_THAT(done.err, HasSubstr("Directory not empty"));
    EXPECT_FALSE(service.drive().item(documents.id)->isTrashed());

    done = runProcess("/bin/rm", {(personal / "Документы" / "Отчёт.txt").string()});
    EXPECT_EQ(done.exitCode, 0) << done.err;
    EXPECT_TRUE(service.drive().item(report.id)->isTrashed());
    for (const std::filesystem::path& folder : {personal / "Документы", personal / "Новая"}) {
        done = runProcess("/bin/rmdir", {folder.string()});
        EXPECT_EQ(done.exitCode, 0) << folder << done.err;
    }
    EXPECT_TRUE(service.drive().item(documents.id)->isTrashed());
    EXPECT_TRUE(service.drive().item(made->id)->isTrashed());
    EXPECT_EQ(listed(personal), std::vector<std::string>{"notes.md"});
}

TEST_F(MountWritesTest, AnEditOfAFileChangedOnTheServiceMeanwhileBecomesAConflictCopyBesideIt) {
    writeHeldOpen(personal / "notes.md", O_WRONLY | O_TRUNC, "mine",
                  [&] { service.drive().replaceContent(notes.id, "theirs"); });

    std::optional<fake::FakeItem> copy;
    EXPECT_TRUE(eventually([&] {
        for (const fake::FakeItem& item : service.drive().items()) {
            if (item.id != notes.id && !item.parentId && item.name.starts_with("notes") &&
                service.drive().contents(item.id) == "mine") {
                copy = item;
            }
        }
        return copy.has_value();
    }));
    ASSERT_TRUE(copy);
    EXPECT_EQ(service.drive().contents(notes.id), "theirs");
    EXPECT_TRUE(eventually([&] {
        const std::vector<std::string> names = listed(personal);
        return std::find(names.begin(), names.end(), copy->name) != names.end();
    }));
    EXPECT_EQ(read(personal / "notes.md"), "theirs");
    EXPECT_EQ(read(personal / copy->name), "mine");
}

TEST_F(MountWritesTest, AnEditOfAFileGoneFromTheServiceCreatesItAgain) {
    writeHeldOpen(personal / "Документы" / "Отчёт.txt", O_WRONLY | O_APPEND, "И ещё.\n",
                  [&] { service.drive().trash(report.id); });

    std::optional<fake::FakeItem> again;
    EXPECT_TRUE(eventually([&] {
        again = liveItem("Отчёт.txt", documents.id);
        return again && service.drive().contents(again->id) == "Выручка выросла.\nИ ещё.\n";
    }));
    EXPECT_NE(again->id, report.id);
    EXPECT_EQ(read(personal / "Документы" / "Отчёт.txt"), "Выручка выросла.\nИ ещё.\n");
}

TEST_F(MountWritesTest, AFailedUploadIsSentAgain) {
    service.failures().failNext(2, 503, {}, fake::signedUploadPath);
    const ProcessResult written = shell(R"(printf 'second try' > "$1")", {personal / "notes.md"});
    ASSERT_EQ(written.exitCode, 0) << written.err;

    EXPECT_TRUE(serviceHolds(notes.id, "second try"));
    EXPECT_EQ(read(personal / "notes.md"), "second try");
}

TEST_F(MountWritesTest, EditsSurviveAKillOfTheHostBeforeTheirUploadAndAreSentAfterARestart) {
    const std::shared_ptr<fake::HeldRequest> upload = service.failures().holdNext(fake::signedUploadPath);
    const ProcessResult written = shell(R"(printf 'after the crash' > "$1" && printf 'new' > "$2")",
                                        {personal / "notes.md", personal / "Документы" / "new.txt"});
    ASSERT_EQ(written.exitCode, 0) << written.err;
    ASSERT_TRUE(upload->waitUntilHeld(std::chrono::seconds(30)));

    mount->kill();
    upload->release();
    EXPECT_EQ(service.drive().contents(notes.id), "# Notes\n");
    startMount();
    if (HasFatalFailure()) return;

    EXPECT_TRUE(serviceHolds(notes.id, "after the crash"));
    std::optional<fake::FakeItem> created;
    EXPECT_TRUE(eventually([&] {
        created = liveItem("new.txt", documents.id);
        return created && service.drive().contents(created->id) == "new";
    }));
    EXPECT_EQ(read(personal / "notes.md"), "after the crash");
}

TEST_F(MountWritesTest, WhileTheDomainIsDisconnectedEditsWaitAndNamespaceChangesAreRefused) {
    manager().disconnect("paused by the test", 0);
    const ProcessResult written = shell(R"(printf 'while paused' > "$1")", {personal / "notes.md"});
    ASSERT_EQ(written.exitCode, 0) << written.err;
    const ProcessResult made = runProcess("/bin/mkdir", {(personal / "Новая").string()});
    EXPECT_NE(made.exitCode, 0);
    EXPECT_THAT(made.err, HasSubstr("Resource temporarily unavailable"));
    EXPECT_EQ(read(personal / "notes.md"), "while paused");
    EXPECT_EQ(service.drive().contents(notes.id), "# Notes\n");

    manager().reconnect();
    EXPECT_TRUE(serviceHolds(notes.id, "while paused"));
}

TEST_F(MountWritesTest, NewFilesRenamedOrRemovedBeforeTheyAreSentOnlyChangeLocalState) {
    manager().disconnect("paused by the test", 0);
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
    for (const fake::FakeItem& item : service.drive().items()) {
        EXPECT_NE(item.name, "first.txt");
        EXPECT_NE(item.name, "dropped.txt");
    }
}

TEST_F(MountWritesTest, ANewFileRenamedWhileItIsBeingCreatedEndsUnderItsNewNameOnly) {
    const std::shared_ptr<fake::HeldRequest> upload = service.failures().holdNext(fake::signedUploadPath);
    ASSERT_EQ(shell(R"(printf 'draft' > "$1")", {personal / "draft.txt"}).exitCode, 0);
    ASSERT_TRUE(upload->waitUntilHeld(std::chrono::seconds(30)));
    const ProcessResult moved =
        runProcess("/bin/mv", {(personal / "draft.txt").string(), (personal / "final.txt").string()});
    EXPECT_EQ(moved.exitCode, 0) << moved.err;
    upload->release();

    std::optional<fake::FakeItem> final;
    EXPECT_TRUE(eventually([&] {
        final = liveItem("final.txt", std::nullopt);
        return final && service.drive().contents(final->id) == "draft" && !liveItem("draft.txt", std::nullopt);
    }));
    EXPECT_EQ(listed(personal), (std::vector<std::string>{"final.txt", "notes.md", "Документы"}));
}

}  // namespace
}  // namespace orvel::test
