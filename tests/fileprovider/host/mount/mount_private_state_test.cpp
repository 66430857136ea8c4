#include <sys/stat.h>

#include "tests/fileprovider/host/mount/mount_fixture.h"

namespace orvel::test {
namespace {

using ::testing::HasSubstr;

// The mount's private folders and state files as someone else may have left
// them: none of them may send the mount's files elsewhere or stop it.
class MountPrivateStateTest : public HostProgramTest {
protected:
    std::filesystem::path mountPoint;
    std::filesystem::path elsewhere;

    void SetUp() override {
        HostProgramTest::SetUp();
        if (IsSkipped()) return;
        if (!std::filesystem::exists("/dev/fuse")) return cannotMount("this machine has no /dev/fuse");
        mountPoint = work / "Orvel Drive";
        elsewhere = work / "elsewhere";
        std::filesystem::create_directory(mountPoint);
        std::filesystem::create_directory(elsewhere);
    }

    [[nodiscard]] std::filesystem::path domainFolder() const { return manager().folder().path(); }

    // Makes the folders from the domain's folder down to `folder` as the mount would.
    void makePrivate(const std::filesystem::path& folder) const {
        std::filesystem::path made = domainFolder();
        for (const auto& component : folder.lexically_relative(domainFolder())) {
            made /= component;
            std::filesystem::create_directory(made);
            ::chmod(made.c_str(), 0700);
        }
    }
};

TEST_F(MountPrivateStateTest, APlantedLinkAWiderModeOrAFifoIsRefusedBeforeAnythingIsWritten) {
    struct Case {
        std::string label;
        std::string path;  // below the domain's folder
        std::function<void(const std::filesystem::path&)> plant;
    };
    const auto link = [&](const std::filesystem::path& at) {
        makePrivate(at.parent_path());
        std::filesystem::create_directory_symlink(elsewhere, at);
    };
    const Case cases[] = {
        {"dirty folder as a link", "dirty", link},
        {"mount state folder as a link", "host/mount", link},
        {"cache folder as a link", "host/mount/cache", link},
        {"mount state folder open to others", "host/mount",
         [&](const std::filesystem::path& at) {
             makePrivate(at);
             ::chmod(at.c_str(), 0755);
         }},
        {"table as a FIFO", "host/mount/replica.json",
         [&](const std::filesystem::path& at) {
             makePrivate(at.parent_path());
             ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove_all(domainFolder() / "host");
        std::filesystem::remove_all(domainFolder() / "dirty");
        c.plant(domainFolder() / c.path);

        MountProcess mounted(program, mountPoint, work / "mount-errors.txt");
        EXPECT_EQ(mounted.firstLine(), "") << "the mount must not serve";
        EXPECT_EQ(mounted.waitForExit(), 1);
        // Named in full: "mount" alone would also match a failure to mount.
        EXPECT_THAT(mounted.errors(), HasSubstr((domainFolder() / c.path).string())) << mounted.errors();
        EXPECT_EQ(entries(elsewhere), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace orvel::test
