#include "fileprovider/host/stored_anchor.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace orvel::host {
namespace {

mode_t modeOf(const std::filesystem::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

TEST(StoredAnchor, KeepsTheLastAnchorPrivatelyInTheDomainsFolder) {
    test::TempFolder folder;
    const StoredAnchor anchor = StoredAnchor::of(fp::DomainFolder(folder.path(), "orvel-drive"));
    EXPECT_EQ(anchor.file(), folder / "orvel-drive" / "host" / "anchor");
    std::filesystem::create_directory(folder / "orvel-drive");

    EXPECT_EQ(anchor.load(), std::nullopt);
    anchor.save("v1:p=3;s=0");
    anchor.save("v1:p=5;s=2");
    EXPECT_EQ(anchor.load(), "v1:p=5;s=2");
    EXPECT_EQ(modeOf(anchor.file()), 0600u);
    EXPECT_EQ(modeOf(anchor.file().parent_path()), 0700u);
    // Replaced atomically: no temporary file stays beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(anchor.file().parent_path()),
                            std::filesystem::directory_iterator()),
              1);
}

}  // namespace
}  // namespace orvel::host
