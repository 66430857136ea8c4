/*
 * Extends MountTest with checks of how a running mount reacts to outside events. These are
 * service-side changes picked up after the working set is signalled, cached file contents kept
 * across a restart, a second mount of the same domain being refused, removal of the domain ending
 * the program, and recovery of a mount point left behind by a killed process. MountWatchTest adds
 * two helpers: one starts another mount process and checks its first line, and one counts the
 * signed downloads the service has recorded.
 */
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/fileprovider/item.h"
#include "tests/fileprovider/host/mount/mount_fixture.h"

namespace orvel::test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

class MountWatchTest : public MountTest {
protected:
    // Another run of the program at `folder`, started and awaited: null when it did not mount.
    std::unique_ptr<MountProcess> mountAgain(const std::filesystem::path& folder, const std::string& name) {
        auto again = std::make_unique<MountProcess>(program, folder, work / (name + "-errors.txt"));
        const std::string line = again->firstLine();
        // The first printed line is expected to be JSON whose "mounted" field equals the folder;
        // on a mismatch the line and the process's error output are printed.
        EXPECT_EQ(nlohmann::json::parse(line, nullptr, false)["mounted"], folder.string()) << line << again->errors();
        return again;
    }

    // Every recorded request whose path begins with the signed download prefix adds one, so the
    // count tells how many times file bodies were fetched from the service.
    [[nodiscard]] std::size_t downloads() {
        std::size_t count = 0;
        for (const fake::RecordedRequest& request : service.requests().all()) {
            if (request.path.starts_with(fake::signedDownloadPath)) ++count;
        }
        return count;
    }
};

TEST_F(MountWatchTest, ChangesOnTheServiceAppearOnceTheWorkingSetIsSignalled) {
    const std::filesystem::path personal = mountPoint / "Мой диск";
    ASSERT_THAT(listed(personal), Contains("notes.md"));
    // An addition, a permanent deletion and a rename inside Документы are all made on the service
    // before one signal of the working set, so a single round of changes has to carry all three.
    const fake::FakeItem added = service.drive().addFile("personal", "budget.csv", "1,2\n");
    service.drive().deletePermanently(notes.id);
    service.drive().rename(report.id, "Итоги.txt");
    manager().signalEnumerator(fp::workingSetContainer);

    // eventually retries until the root of the personal space shows budget.csv and no longer shows
    // notes.md.
    EXPECT_TRUE(eventually([&] {
        return listed(personal) == std::vector<std::string>{"budget.csv", "Документы"};
    })) << ::testing::PrintToString(listed(personal));
    // The folder's own listing may bring the first two before the signalled changes arrive.
    EXPECT_TRUE(eventually([&] { return listed(personal / "Документы") == std::vector<std::string>{"Итоги.txt"}; }))
        << ::testing::PrintToString(listed(personal / "Документы"));
    const ProcessResult shown = runProcess("/bin/cat", {(personal / "budget.csv").string()});
    EXPECT_EQ(shown.out, "1,2\n") << shown.err;
    // The stored path map follows, for the application's "reveal".
    EXPECT_TRUE(eventually([&] {
        try {
            return manager().userVisibleURL(added.id) == personal / "budget.csv";
        } catch (const fp::Error&) {
            return false;
        }
    }));
}

TEST_F(MountWatchTest, ReadingAFileTwiceDownloadsItOnceAlsoAcrossARestart) {
    const std::string file = (mountPoint / "Мой диск" / "notes.md").string();
    for (int reading = 0; reading < 2; ++reading) {
        const ProcessResult shown = runProcess("/bin/cat", {file});
        EXPECT_EQ(shown.out, "# Notes\n") << shown.err;
    }
    // Two reads but one download: the second cat has to be served without fetching again.
    EXPECT_EQ(downloads(), 1U);

    // The old process is ended and a new one started at the same mount point, so a count still at
    // 1 afterwards means the cached copy outlives the process.
    mount.reset();
    mount = mountAgain(mountPoint, "restarted");
    const ProcessResult shown = runProcess("/bin/cat", {file});
    EXPECT_EQ(shown.out, "# Notes\n") << shown.err;
    EXPECT_EQ(downloads(), 1U) << "the cached version survives the restart";

    // A new version on the service is fetched anew.
    service.drive().replaceContent(notes.id, "# Notes, v2\n");
    manager().signalEnumerator(fp::workingSetContainer);
    EXPECT_TRUE(eventually([&] { return runProcess("/bin/cat", {file}).out == "# Notes, v2\n"; }));
    // Exactly one more download is allowed, so the reads that eventually repeats must not each
    // fetch the new version again.
    EXPECT_EQ(downloads(), 2U);
}

TEST_F(MountWatchTest, ASecondMountOfTheDomainIsRefusedWhileTheFirstRuns) {
    const std::filesystem::path elsewhere = work / "Elsewhere";
    std::filesystem::create_directory(elsewhere);
    MountProcess second(program, elsewhere, work / "second-errors.txt");
    // The second process prints nothing on stdout, exits with 1, names the first mount point in
    // its errors, and leaves its own folder unmounted.
    EXPECT_EQ(second.firstLine(), "");
    EXPECT_EQ(second.waitForExit(), 1);
    EXPECT_THAT(second.errors(), HasSubstr("already mounted at " + mountPoint.string()));
    EXPECT_FALSE(host::isOurMount(elsewhere));
    EXPECT_THAT(listed(mountPoint), Contains("Мой диск")) << "the first mount serves on";
}

TEST_F(MountWatchTest, RemovingTheDomainUnmountsAndEndsTheProgram) {
    // The folder path is read before the removal so that the check after it still has a path to
    // look at.
    const std::filesystem::path domainFolder = manager().folder().path();
    // Removing the domain from the registry is the only trigger here; the mount process has to see
    // the removal, unmount and exit with 0 by itself.
    registry().remove(domain);
    EXPECT_EQ(mount->waitForExit(), 0) << mount->errors();
    EXPECT_FALSE(host::isOurMount(mountPoint));
    // Nothing of the mount is written back into the removed domain's folder.
    EXPECT_FALSE(std::filesystem::exists(domainFolder / "host"));
}

TEST_F(MountWatchTest, TheNextStartRecoversTheMountPointOfAKilledMount) {
    // SIGKILL gives the process no chance to unmount, so waitForExit reports -1 and stat on the
    // mount point fails with ENOTCONN.
    mount->signal(SIGKILL);
    ASSERT_EQ(mount->waitForExit(), -1);
    struct stat status {};
    ASSERT_NE(::stat(mountPoint.c_str(), &status), 0);
    ASSERT_EQ(errno, ENOTCONN) << "the kernel keeps the dead mount";

    // A fresh start at the same folder has to get past the stale mount and serve the full root
    // listing again.
    const std::unique_ptr<MountProcess> next = mountAgain(mountPoint, "next");
    EXPECT_EQ(listed(mountPoint), (std::vector<std::string>{"Мой диск", "Общий диск компании"}));
}

}  // namespace
}  // namespace orvel::test
