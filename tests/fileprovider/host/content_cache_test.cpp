/*
 * Tests ContentCache, which keeps one downloaded version of each item in a private folder. store
 * moves a download into the item's file and records its version. holds matches both the item and
 * the version. fileOf maps an identifier to a file directly inside the cache folder, and forget
 * deletes it.
 */
#include "fileprovider/host/content_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "tests/support/temp_folder.h"

namespace orvel::test {
namespace {

void writeFile(const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; }

TEST(ContentCache, KeepsOneVersionPerItemInPrivateFiles) {
    TempFolder folder;
    host::ContentCache cache(folder.path() / "cache");
    // The cache folder is created with owner-only permissions.
    EXPECT_EQ(std::filesystem::status(folder.path() / "cache").permissions(), std::filesystem::perms::owner_all);

    writeFile(folder.path() / "download", "first");
    cache.store("item/1", "v1", folder.path() / "download");
    // store moves the download rather than copying it, so the source is gone.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "download"));
    EXPECT_TRUE(cache.holds("item/1", "v1"));
    // A different version of the same item is not held, since only one version per item is kept.
    EXPECT_FALSE(cache.holds("item/1", "v2"));
    // The identifier's slash never reaches the path.
    EXPECT_EQ(cache.fileOf("item/1").parent_path(), folder.path() / "cache");
    struct stat status {};
    ASSERT_EQ(::stat(cache.fileOf("item/1").c_str(), &status), 0);
    // The content file itself is readable and writable by the owner only.
    EXPECT_EQ(status.st_mode & 0777, 0600U);

    cache.forget("item/1");
    EXPECT_FALSE(cache.holds("item/1", "v1"));
    EXPECT_FALSE(std::filesystem::exists(cache.fileOf("item/1")));
    // Forgetting what is not there is no failure.
    cache.forget("item/2");
}

}  // namespace
}  // namespace orvel::test
