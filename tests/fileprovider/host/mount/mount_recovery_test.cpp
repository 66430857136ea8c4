#include <map>

#include "core/api/drive_api.h"
#include "tests/fileprovider/host/mount/mount_fixture.h"

namespace orvel::test {
namespace {

// The mount stopped without warning, and started again.
class MountRecoveryTest : public MountTest {
protected:
    // Whether the dirty folder holds no edit: the mount has nothing left to send.
    [[nodiscard]] bool nothingLeftToSend() const {
        for (const std::string& name : entries(manager().folder().dirtyFolder())) {
            if (name.ends_with(".edit")) return false;
        }
        return true;
    }

    // The live files of the personal space's root, by name, with their bytes.
    [[nodiscard]] std::multimap<std::string, std::string> rootFiles() {
        std::multimap<std::string, std::string> files;
        for (const fake::FakeItem& item : service.drive().items()) {
            if (!item.parentId && item.space == fake::personalSpace && !item.isTrashed() && !item.isFolder()) {
                files.emplace(item.name, service.drive().contents(item.id).value_or(""));
            }
        }
        return files;
    }

    // Writes `bytes` to `file` through the mount, kills the mount once the
    // service has applied the request at `heldPath` but before its answer
    // left, and starts the mount again.
    void killOnceApplied(const std::string& heldPath, const std::filesystem::path& file, const std::string& bytes) {
        const std::shared_ptr<fake::HeldRequest> answer = service.failures().holdAnswerNext(heldPath);
        ASSERT_EQ(shell(R"(printf '%s' "$2" > "$1")", {file, bytes}).exitCode, 0);
        ASSERT_TRUE(answer->waitUntilHeld(std::chrono::seconds(30)));
        mount->kill();
        answer->release();
        startMount();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(eventually([&] { return nothingLeftToSend(); }));
    }
};

TEST_F(MountRecoveryTest, ACreationTheServiceTookJustBeforeAKillIsNotMadeTwice) {
    killOnceApplied("/api/drive/uploads/", personal / "fresh.txt", "fresh");
    EXPECT_EQ(rootFiles(),
              (std::multimap<std::string, std::string>{{"fresh.txt", "fresh"}, {"notes.md", "# Notes\n"}}));
    EXPECT_EQ(read(personal / "fresh.txt"), "fresh");
    EXPECT_EQ(listed(personal), (std::vector<std::string>{"fresh.txt", "notes.md", "Документы"}));
}

TEST_F(MountRecoveryTest, AModificationTheServiceTookJustBeforeAKillMakesNoConflictCopy) {
    killOnceApplied("/api/drive/items/" + DriveAPI::pathSegment(notes.id) + "/content/complete", personal / "notes.md",
                    "mine");
    EXPECT_EQ(rootFiles(), (std::multimap<std::string, std::string>{{"notes.md", "mine"}}));
    EXPECT_EQ(read(personal / "notes.md"), "mine");
}

TEST_F(MountRecoveryTest, AStartWhileTheServiceIsUnreachableServesWhatIsKeptAndSendsOnceItIsBack) {
    ASSERT_EQ(read(personal / "notes.md"), "# Notes\n");
    service.failures().dropConnectionNext(fake::FailureSwitches::always);
    startMount();
    if (HasFatalFailure()) return;

    EXPECT_EQ(listed(personal), (std::vector<std::string>{"notes.md", "Документы"}));
    EXPECT_EQ(read(personal / "notes.md"), "# Notes\n");
    const ProcessResult uncached = runProcess("/bin/cat", {(personal / "Документы" / "Отчёт.txt").string()});
    EXPECT_NE(uncached.exitCode, 0);
    EXPECT_THAT(uncached.err, ::testing::HasSubstr("Input/output error"));
    ASSERT_EQ(shell(R"(printf 'written offline' > "$1")", {personal / "notes.md"}).exitCode, 0);
    EXPECT_EQ(read(personal / "notes.md"), "written offline");

    service.failures().clear();
    EXPECT_TRUE(eventually([&] { return service.drive().contents(notes.id) == "written offline"; }));
}

}  // namespace
}  // namespace orvel::test
