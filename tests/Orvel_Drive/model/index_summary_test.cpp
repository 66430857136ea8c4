#include "Orvel_Drive/model/index_summary.h"

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace orvel::app {
namespace {

DriveItem item(std::string id, Space space, ItemKind kind = ItemKind::file, bool trashed = false) {
    DriveItem made;
    made.id = std::move(id);
    made.space = space;
    made.kind = kind;
    made.name = made.id + ".txt";
    made.updatedAt = 1'700'000'000'000;
    made.owner = "owner@example.com";
    if (trashed) made.trashedAt = 1'700'000'000'000;
    return made;
}

TEST(IndexSummary, CountsLiveFilesAndFoldersPerSpaceOnly) {
    ItemIndex index;
    index.upsert(item("a", Space::personal));
    index.upsert(item("b", Space::personal, ItemKind::folder));
    index.upsert(item("c", Space::personal, ItemKind::file, true));
    index.upsert(item("d", Space::shared, ItemKind::file, true));
    EXPECT_EQ(countsBySpace(index), (std::map<Space, std::int64_t>{{Space::personal, 2}}));

    IndexSummary summary = summarize(index, {"conflict"});
    EXPECT_EQ(summary.recents.size(), 1u);
    EXPECT_EQ(summary.accountEmail, "owner@example.com");
}

TEST(IndexSummaryCache, ReadsTheFileAgainOnlyWhenItWasReplaced) {
    test::TempFolder folder;
    const std::filesystem::path file = folder / "index.json";
    IndexSummaryCache cache(file, {"conflict"});
    EXPECT_EQ(*cache.load(), IndexSummary{});

    ItemIndex index;
    index.upsert(item("a", Space::personal));
    index.save(file);
    EXPECT_EQ(cache.load()->counts.at(Space::personal), 1);
    std::shared_ptr<const IndexSummary> first = cache.load();
    EXPECT_EQ(cache.reads(), 1);

    index.upsert(item("b", Space::shared));
    index.save(file);  // replaced atomically: another inode
    EXPECT_EQ(cache.load()->counts.at(Space::shared), 1);
    EXPECT_EQ(cache.reads(), 2);
    EXPECT_EQ(first->counts.count(Space::shared), 0u);

    std::filesystem::remove(file);
    EXPECT_EQ(*cache.load(), IndexSummary{});
}

}  // namespace
}  // namespace orvel::app
