/*
 * Tests IndexFileScan, which opens an index file only when its top-level shape is one that
 * ItemIndex::load accepts, and which decodes items only while walking them. The fixture writes the
 * given contents into a temporary folder and opens a scan over that file. The tests check that
 * scan and load refuse the same inputs, that items are visited in file order under their keys, and
 * what happens with repeated keys.
 */
#include "core/index/index_file_scan.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/index/item_index.h"
#include "tests/support/temp_folder.h"

namespace orvel {
namespace {

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Wraps the item members in a format-1 document with cursor 3/4, which the scan accepts.
std::string indexFile(std::string_view items) {
    return R"({"format":1,"cursor":{"personal":3,"shared":4},"items":{)" + std::string(items) + "}}";
}

std::string item(std::string_view id, std::string_view name = "n") {
    return R"({"id":")" + std::string(id) + R"(","space":"personal","kind":"file","name":")" + std::string(name) +
           R"("})";
}

class IndexFileScanTest : public ::testing::Test {
protected:
    test::TempFolder folder;
    std::filesystem::path path = folder / "index-v1.json";

    std::optional<IndexFileScan> scanOf(std::string_view contents) {
        writeFile(path, contents);
        return IndexFileScan::open(path);
    }
    std::vector<std::string> keys(const IndexFileScan& scan) {
        std::vector<std::string> visited;
        scan.forEachItem([&](const IndexFileScan::Stored& stored) { visited.emplace_back(stored.key); });
        return visited;
    }
};

// Whatever the index reads as empty for the file as a whole, the scan refuses;
// an item that does not decode is found while walking the items.
TEST_F(IndexFileScanTest, OpensWhatTheIndexLoadsAndRefusesTheRest) {
    // For each of these inputs the scan refuses to open and ItemIndex::load returns an empty index
    // for the same file, so the two agree on what counts as unreadable.
    const std::pair<const char*, std::string> refused[] = {
        {"empty", ""},
        {"invalid JSON", "{\"items\":"},
        {"array", "[]"},
        {"other format", R"({"items":{},"cursor":{"personal":3,"shared":4},"format":2})"},
        {"format as text", R"({"items":{},"cursor":{"personal":3,"shared":4},"format":"1"})"},
        {"no cursor", R"({"items":{},"format":1})"},
        {"cursor as text", R"({"items":{},"cursor":{"personal":"3","shared":4},"format":1})"},
        {"no items", R"({"cursor":{"personal":3,"shared":4},"format":1})"},
        {"items as array", R"({"items":[],"cursor":{"personal":3,"shared":4},"format":1})"},
    };
    for (const auto& [name, contents] : refused) {
        EXPECT_FALSE(scanOf(contents)) << name;
        EXPECT_EQ(ItemIndex::load(path), ItemIndex()) << name;
    }
    std::filesystem::remove(path);
    EXPECT_FALSE(IndexFileScan::open(path));

    // Item "b" has an unknown space. Opening still succeeds and counts 2 items, but the walk
    // throws once it reaches "b".
    std::optional<IndexFileScan> scan =
        scanOf(indexFile(R"("a":)" + item("a") + R"(,"b":{"id":"b","space":"mine","kind":"file","name":"b"})"));
    ASSERT_TRUE(scan);
    EXPECT_EQ(scan->size(), 2u);
    EXPECT_THROW(keys(*scan), json::DecodeError);
}

TEST_F(IndexFileScanTest, VisitsItemsInTheFilesOrderUnderTheirKeys) {
    std::optional<IndexFileScan> scan =
        scanOf(indexFile(R"("z":)" + item("z") + R"(,"key":)" + item("other", "F") + R"(,"a":)" + item("a")));
    ASSERT_TRUE(scan);
    // The visiting order follows the file, not the sorted keys, and a key may differ from the id
    // of the item stored under it.
    EXPECT_EQ(keys(*scan), (std::vector<std::string>{"z", "key", "a"}));
    std::string idUnderKey;
    scan->forEachItem([&](const IndexFileScan::Stored& stored) {
        if (stored.key == "key") idUnderKey = std::string(stored.item.id);
    });
    EXPECT_EQ(idUnderKey, "other");
    EXPECT_FALSE(scan->repeatsAKey());
}

TEST_F(IndexFileScanTest, ItemsUnderKeysAreTheLastStoredUnderEach) {
    std::optional<IndexFileScan> scan =
        scanOf(indexFile(R"("twice":)" + item("twice", "first") + R"(,"key":)" + item("other", "F") + R"(,"twice":)" +
                         item("twice", "second")));
    ASSERT_TRUE(scan);
    EXPECT_TRUE(scan->repeatsAKey());
    // Only keys are looked up: "other" is only an item id and "missing" is absent, so neither
    // appears. A repeated key yields its last item.
    const auto found = scan->itemsUnder({"twice", "key", "other", "missing"});
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found.at("twice").name, "second");
    EXPECT_EQ(found.at("key").id, "other");
    EXPECT_TRUE(scan->itemsUnder({}).empty());
}

}  // namespace
}  // namespace orvel
