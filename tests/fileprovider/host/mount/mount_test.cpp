#include "tests/fileprovider/host/mount/mount_fixture.h"

namespace orvel::test {
namespace {

using ::testing::HasSubstr;

TEST_F(MountTest, ShowsBothSpacesAndReadsAFileThroughTheExtension) {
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

}  // namespace
}  // namespace orvel::test
