#include "fileprovider/host/mount/content_cache.h"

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
    EXPECT_EQ(std::filesystem::status(folder.path() / "cache").permissions(), std::filesystem::perms::owner_all);

    writeFile(folder.path() / "download", "first");
    cache.store("item/1", "v1", folder.path() / "download");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "download"));
    const std::optional<std::filesystem::path> file = cache.fileHolding("item/1", "v1");
    ASSERT_TRUE(file);
    EXPECT_FALSE(cache.holds("item/1", "v2"));
    // The identifier's slash never reaches the path.
    EXPECT_EQ(file->parent_path(), folder.path() / "cache");
    struct stat status {};
    ASSERT_EQ(::stat(file->c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600U);

    // A new version takes the old one's place.
    writeFile(folder.path() / "download", "second");
    cache.store("item/1", "v2", folder.path() / "download");
    EXPECT_FALSE(cache.holds("item/1", "v1"));
    EXPECT_FALSE(std::filesystem::exists(*file));
    const std::filesystem::path second = cache.fileHolding("item/1", "v2").value();

    cache.forget("item/1");
    EXPECT_FALSE(cache.holds("item/1", "v2"));
    EXPECT_FALSE(std::filesystem::exists(second));
    // Forgetting what is not there is no failure.
    cache.forget("item/2");
}

// A cache of a few bytes in a temporary folder, filled with files of known sizes.
class ContentCacheCapacity : public ::testing::Test {
protected:
    TempFolder folder;

    [[nodiscard]] std::filesystem::path cacheFolder() const { return folder.path() / "cache"; }

    void store(host::ContentCache& cache, const std::string& identifier, const std::string& bytes,
               const std::string& version = "v1") {
        const std::filesystem::path download = folder.path() / "download";
        writeFile(download, bytes);
        cache.store(identifier, version, download);
    }
};

TEST_F(ContentCacheCapacity, EvictsTheLeastRecentlyUsedFilesFirst) {
    host::ContentCache cache(cacheFolder(), 10);
    store(cache, "a", "aaaa");
    store(cache, "b", "bbbb");
    // Reading "a" again makes "b" the one used longest ago.
    ASSERT_TRUE(cache.holds("a", "v1"));
    store(cache, "c", "cccc");

    EXPECT_TRUE(cache.holds("a", "v1"));
    EXPECT_FALSE(cache.holds("b", "v1"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cacheFolder()), {}), 2) << "a and c alone";
    EXPECT_TRUE(cache.holds("c", "v1"));
    EXPECT_EQ(cache.storedBytes(), 8U);

    // A new version replaces the old one's bytes rather than adding to them.
    store(cache, "c", "cc", "v2");
    EXPECT_EQ(cache.storedBytes(), 6U);
    EXPECT_EQ(cache.identifiers(), (std::vector<std::string>{"a", "c"}));
}

TEST_F(ContentCacheCapacity, KeepsTheFileJustStoredEvenWhenItAloneIsTooLarge) {
    host::ContentCache cache(cacheFolder(), 3);
    store(cache, "small", "ab");
    store(cache, "large", "too large");
    EXPECT_FALSE(cache.holds("small", "v1"));
    EXPECT_TRUE(cache.holds("large", "v1"));
}

TEST_F(ContentCacheCapacity, ARestartKeepsVersionsAndUseOrderAndDropsFilesItCannotVouchFor) {
    std::filesystem::path cutFile;
    {
        host::ContentCache cache(cacheFolder(), 100);
        store(cache, "old", "1234");
        store(cache, "recent", "5678");
        store(cache, "cut", "90ab");
        cutFile = cache.fileHolding("cut", "v1").value();
        ASSERT_TRUE(cache.holds("old", "v1"));
    }
    // Left behind by a crash: a download never stored, and a file cut short.
    writeFile(cacheFolder() / "stray.contents", "?");
    std::filesystem::resize_file(cutFile, 1);

    // Reopened with room for one file: the most recently used one stays.
    host::ContentCache reopened(cacheFolder(), 4);
    EXPECT_TRUE(reopened.holds("old", "v1"));
    EXPECT_FALSE(reopened.holds("recent", "v1"));
    EXPECT_FALSE(reopened.holds("cut", "v1"));
    EXPECT_FALSE(std::filesystem::exists(cacheFolder() / "stray.contents"));
    EXPECT_FALSE(std::filesystem::exists(cutFile));
    EXPECT_EQ(reopened.storedBytes(), 4U);
}

TEST_F(ContentCacheCapacity, AnIdentifierNamedTwiceInADamagedIndexCountsOnce) {
    {
        host::ContentCache cache(cacheFolder(), 100);
        store(cache, "a", "aaaa");
        store(cache, "b", "bbbb");
    }
    // "a" (hex 61) is named twice; together the two files fill the cache exactly.
    writeFile(cacheFolder() / "index.json", R"({"files":[
        {"id":"61","version":"v1","size":4,"lastUse":1},
        {"id":"61","version":"v1","size":4,"lastUse":2},
        {"id":"62","version":"v1","size":4,"lastUse":3}]})");

    host::ContentCache reopened(cacheFolder(), 8);
    EXPECT_EQ(reopened.storedBytes(), 8U);
    EXPECT_TRUE(reopened.holds("a", "v1"));
    EXPECT_TRUE(reopened.holds("b", "v1"));
}

TEST_F(ContentCacheCapacity, TwoVersionsOfOneItemLeftByACrashCountOnce) {
    {
        host::ContentCache cache(cacheFolder(), 100);
        store(cache, "a", "aaaa");
    }
    // A crash between storing a new version and removing the old one leaves
    // both ("a" and "v2" in hex beside the stored "v1").
    writeFile(cacheFolder() / "61.7632.contents", "aaaa");

    host::ContentCache reopened(cacheFolder(), 100);
    EXPECT_EQ(reopened.storedBytes(), 4U);
    EXPECT_NE(reopened.holds("a", "v1"), reopened.holds("a", "v2")) << "exactly one version stays";
    int contentFiles = 0;
    for (const auto& file : std::filesystem::directory_iterator(cacheFolder())) {
        contentFiles += file.path().extension() == ".contents" ? 1 : 0;
    }
    EXPECT_EQ(contentFiles, 1) << "the other version's file is removed";
}

}  // namespace
}  // namespace orvel::test
