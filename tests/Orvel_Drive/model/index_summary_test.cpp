/*
 * Checks that the index is summarised into per-space counts, the newest files and an account
 * e-mail. It also checks that readIndexSummary, which walks the saved file once, always agrees
 * with summarize over ItemIndex::load of the same file. Hand-written files cover rule-bending
 * input, and a seeded random index covers ties and the recents limit. IndexSummaryCache must
 * reread only a replaced file, and must leave summaries it already handed out unchanged.
 */
#include "Orvel_Drive/model/index_summary.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "Orvel_Drive/model/index_summary_cache.h"
#include "tests/support/temp_folder.h"

namespace orvel::app {
namespace {

// Builds a minimal item. Its name is the id plus ".txt", and every item shares one update time and
// an e-mail owner. A trashed item is trashed at that same time.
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
    // The trashed file c is left out and the folder b counts. Shared, whose only item is trashed,
    // is absent from the map rather than zero.
    EXPECT_EQ(countsBySpace(index), (std::map<Space, std::int64_t>{{Space::personal, 2}}));

    IndexSummary summary = summarize(index, {"conflict"});
    // Only a is a live file, so it is the single recent; the folder is counted but not listed.
    EXPECT_EQ(summary.recents.size(), 1u);
    EXPECT_EQ(summary.accountEmail, "owner@example.com");
}

// --- The summary read straight from the file ---

const std::vector<std::string> labels{"конфликт", "münaqişə", "conflict"};

DriveItem withParent(DriveItem made, std::optional<std::string> parent) {
    made.parentId = std::move(parent);
    return made;
}

DriveItem updated(DriveItem made, std::int64_t at) {
    made.updatedAt = at;
    return made;
}

// One member of the file's "items", under a key of the test's choosing.
std::string member(std::string_view key, const DriveItem& stored) {
    return "\"" + std::string(key) + "\":" + stored.encoded();
}

std::string indexFile(const std::vector<std::string>& members) {
    std::string items;
    for (const std::string& each : members) items += (items.empty() ? "" : ",") + each;
    return R"({"format":1,"cursor":{"personal":3,"shared":4},"items":{)" + items + "}}";
}

struct FileCase {
    const char* name;
    std::string contents;
    // What must show, so that two empty summaries never pass for equal.
    std::function<void(const IndexSummary&)> check;
};

// The file read in one walk gives exactly what summarising the loaded index
// gives, also where a hand-written file bends the rules.
TEST(IndexSummaryOfTheFile, IsWhatTheLoadedIndexGives) {
    DriveItem folder = item("d1", Space::personal, ItemKind::folder);
    folder.name = "Docs";
    DriveItem sharedOnly = item("s1", Space::shared);
    DriveItem noEmail = item("p1", Space::personal);
    noEmail.owner = "Owner Name";
    DriveItem trashedFolder = item("d2", Space::shared, ItemKind::folder, true);
    trashedFolder.name = "Old";
    // In the first case the item b lacks its name and times, and that one undecodable item turns
    // the whole file into an empty summary.
    const FileCase cases[] = {
        {"an item that does not decode, last",
         indexFile({member("a", item("a", Space::personal)), R"("b":{"id":"b","space":"personal","kind":"file"})"}),
         [](const IndexSummary& summary) { EXPECT_EQ(summary, IndexSummary{}); }},
        {"lenient numbers",
         indexFile({R"("a":{"id":"a","space":"personal","kind":"file","name":"a.pdf","size":"123",)"
                    R"("updatedAt":"1700000000000","version":2.9})"}),
         [](const IndexSummary& summary) {
             ASSERT_EQ(summary.recents.size(), 1u);
             // The size arrived as the string "123" and is still read as a number.
             EXPECT_EQ(summary.recents[0].size, 123);
         }},
        {"parents found, trashed, missing or in the other space",
         indexFile({member("f1", withParent(item("f1", Space::personal), "d1")), member("d1", folder),
                    member("f2", updated(withParent(item("f2", Space::shared), "d2"), 1'700'000'000'002)),
                    member("d2", trashedFolder),
                    member("f3", updated(withParent(item("f3", Space::personal), "gone"), 1'700'000'000'003)),
                    member("f4", updated(withParent(item("f4", Space::shared), "d1"), 1'700'000'000'004))}),
         [](const IndexSummary& summary) {
             std::vector<std::string> folders;
             for (const RecentEntry& entry : summary.recents) folders.push_back(entry.folder);
             // Newest first. f4 finds d1 even though d1 is in the other space. f3, whose parent is
             // missing, gets the fixed name shown. f2 gets its trashed parent's name, and f1 gets
             // Docs.
             EXPECT_EQ(folders, (std::vector<std::string>{"Docs", "Мой диск", "Old", "Docs"}));
             // Only the trashed folder d2 is left out of the counts, giving 3 personal (f1, d1,
             // f3) and 2 shared (f2, f4).
             EXPECT_EQ(summary.counts, (std::map<Space, std::int64_t>{{Space::personal, 3}, {Space::shared, 2}}));
         }},
        {"an item under another key than its id",
         indexFile({member("key", folder), member("f1", withParent(item("f1", Space::personal), "key")),
                    member("f2", updated(withParent(item("f2", Space::personal), "d1"), 1'700'000'000'002))}),
         [](const IndexSummary& summary) {
             ASSERT_EQ(summary.recents.size(), 2u);
             // f2 is newer and names d1 as its parent, but no key is d1. Parents are therefore
             // found by the key an item is stored under, not by its id.
             EXPECT_EQ(summary.recents[0].folder, "Мой диск");
             EXPECT_EQ(summary.recents[1].folder, "Docs");
         }},
        {"a repeated key: the last item, in the first one's place",
         indexFile({member("p1", noEmail), member("twice", item("twice", Space::shared)),
                    member("other", item("other", Space::personal)),
                    member("twice", updated(item("twice", Space::personal), 1'700'000'000'009))}),
         [](const IndexSummary& summary) {
             // The second "twice" replaced the shared one, so no shared item is counted.
             EXPECT_EQ(summary.counts, (std::map<Space, std::int64_t>{{Space::personal, 3}}));
             ASSERT_EQ(summary.recents.size(), 3u);
             // Its later update time puts the replacing item first among the recents.
             EXPECT_EQ(summary.recents[0].id, "twice");
         }},
        {"the e-mail of the first personal item whose owner looks like one",
         indexFile({member("s1", sharedOnly), member("p1", noEmail),
                    member("p2", item("p2", Space::personal, ItemKind::folder, true))}),
         [](const IndexSummary& summary) {
             // The address comes from p2, a trashed folder, because p1's owner is not an address
             // and s1 is shared. Trashed items and folders still supply it.
             EXPECT_EQ(summary.accountEmail, "owner@example.com");
             EXPECT_EQ(summary.counts, (std::map<Space, std::int64_t>{{Space::personal, 1}, {Space::shared, 1}}));
         }},
        {"no e-mail among shared items and owners without one",
         indexFile({member("s1", sharedOnly), member("p1", noEmail)}),
         [](const IndexSummary& summary) {
             // s1's owner is an address, but s1 is shared, so it is not used.
             EXPECT_EQ(summary.accountEmail, std::nullopt);
             EXPECT_EQ(summary.recents.size(), 2u);
         }},
    };
    orvel::test::TempFolder temp;
    const std::filesystem::path path = temp / "index-v1.json";
    for (const FileCase& each : cases) {
        SCOPED_TRACE(each.name);
        // The temporary stream is flushed and closed at the end of this statement, before the
        // read. Binary mode writes the bytes unchanged.
        std::ofstream(path, std::ios::binary) << each.contents;
        const IndexSummary read = readIndexSummary(path, labels);
        // The reference is the same file loaded into an ItemIndex and summarised, and the one-walk
        // reader must match it.
        EXPECT_EQ(read, summarize(ItemIndex::load(path), labels));
        each.check(read);
    }
    std::filesystem::remove(path);
    // A missing file reads as the empty summary rather than failing.
    EXPECT_EQ(readIndexSummary(path, labels), IndexSummary{});
}

// Many files with equal times, trash, folders, nesting, conflict copies and
// owners in both spaces: the walk picks the same newest files in the same order.
TEST(IndexSummaryOfTheFile, PicksTheSameNewestFilesAsTheIndexAmongMany) {
    // A fixed seed keeps the generated index the same on every run.
    std::mt19937 random(11);
    ItemIndex index;
    for (int i = 0; i < 3000; ++i) {
        // Ids drawn from 100000 values over 3000 items repeat, so some upserts replace earlier
        // items. About two thirds are personal, four fifths are files and one in seven is trashed.
        DriveItem made = item("id" + std::to_string(random() % 100'000), random() % 3 ? Space::personal : Space::shared,
                              random() % 5 ? ItemKind::file : ItemKind::folder, random() % 7 == 0);
        // Times spread over only 40 units, so many files tie and the order among ties is compared
        // too.
        made.updatedAt = 1'700'000'000'000 + random() % 40;
        // Three in four items get a parent, mostly an id that no item has.
        if (random() % 4) made.parentId = "id" + std::to_string(random() % 100'000);
        if (random() % 9 == 0) made.name = "Plan (conflict, pc, 2026-01-01 10.00).txt";
        made.owner = random() % 50 ? std::optional<std::string>("Name " + std::to_string(i)) : "user@example.com";
        index.upsert(std::move(made));
    }
    orvel::test::TempFolder temp;
    const std::filesystem::path path = temp / "index-v1.json";
    index.save(path);
    const IndexSummary read = readIndexSummary(path, labels);
    // With this many live files the recents list is filled to its limit.
    EXPECT_EQ(read.recents.size(), recentsLimit);
    EXPECT_EQ(read, summarize(index, labels));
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
    // Loading the missing file was not counted as a read, and the second load of the saved file
    // reused the first result.
    EXPECT_EQ(cache.reads(), 1);

    index.upsert(item("b", Space::shared));
    index.save(file);  // replaced atomically: another inode
    EXPECT_EQ(cache.load()->counts.at(Space::shared), 1);
    EXPECT_EQ(cache.reads(), 2);
    // The summary handed out before the replacement is unchanged, because the cache made a new one
    // rather than altering the shared one.
    EXPECT_EQ(first->counts.count(Space::shared), 0u);

    std::filesystem::remove(file);
    // Removing the file makes the cache yield the empty summary again.
    EXPECT_EQ(*cache.load(), IndexSummary{});
}

}  // namespace
}  // namespace orvel::app
