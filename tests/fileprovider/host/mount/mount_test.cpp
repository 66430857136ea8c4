/*
 * Runs end-to-end checks on a mounted drive that MountTest sets up. The first test lists the two
 * space folders and their contents through the mount point, then reads files with /bin/cat. The
 * second checks that one-shot commands are refused while the mount is live and name its mount
 * point, then work again once it is gone.
 */
#include "tests/fileprovider/host/mount/mount_fixture.h"

namespace orvel::test {
namespace {

using ::testing::HasSubstr;

TEST_F(MountTest, ShowsBothSpacesAndReadsAFileThroughTheExtension) {
    // Listings are compared as whole ordered vectors, so an extra entry or a changed order fails;
    // the expected vectors put ASCII names before Cyrillic ones.
    EXPECT_EQ(listed(mountPoint), (std::vector<std::string>{"Мой диск", "Общий диск компании"}));
    EXPECT_EQ(listed(mountPoint / "Мой диск"), (std::vector<std::string>{"notes.md", "Документы"}));
    EXPECT_EQ(listed(mountPoint / "Мой диск" / "Документы"), (std::vector<std::string>{"Отчёт.txt"}));
    EXPECT_EQ(listed(mountPoint / "Общий диск компании"), (std::vector<std::string>{"plan.txt"}));

    const ProcessResult shown =
        runProcess("/bin/cat", {(mountPoint / "Мой диск" / "Документы" / "Отчёт.txt").string()});
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_EQ(shown.out, "Выручка выросла.\n");

    const ProcessResult missing = runProcess("/bin/cat", {(mountPoint / "Мой диск" / "missing.txt").string()});
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_THAT(missing.err, HasSubstr("No such file"));
}

TEST_F(MountTest, OneShotCommandsAreRefusedWhileTheDriveIsMountedAndSayWhere) {
    // Each would open the domain's index beside the mount's and write it too.
    const std::vector<std::vector<std::string>> commands{{"ls"}, {"changes"}, {"item", plan.id}};
    for (const std::vector<std::string>& command : commands) {
        const HostRun refused = run(command);
        EXPECT_EQ(refused.exitCode, 1) << refused.err;
        EXPECT_THAT(refused.err, HasSubstr(mountPoint.string())) << refused.err;
        EXPECT_TRUE(refused.out.empty()) << refused.err;
    }
    // Dropping the mount process is the only change before ls is run again, so its success shows
    // that the refusal came from the live mount alone.
    mount.reset();
    EXPECT_EQ(run({"ls"}).exitCode, 0);
}

}  // namespace
}  // namespace orvel::test
