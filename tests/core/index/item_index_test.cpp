/*
 * Checks an item index end to end: how its JSON file is loaded, rejected and saved, how it answers
 * queries for items, children, places and siblings, and how sync pages change its items and
 * per-space cursors. The small builders return modified copies by value, so a case can chain them
 * and state only what differs, as in versioned(named(file("a"), "stored"), 7). File tests work in
 * a fresh TempFolder and inspect raw bytes, permission bits and folder listings through POSIX
 * calls. Query tests share one fixture index, while change tests build a fresh index for each case
 * because apply and upsert modify it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <system_error>

#include "core/index/item_index.h"
#include "tests/support/temp_folder.h"

namespace orvel {
namespace {

// Sets only id, space, parent and the name "n". With no parent, the item sits at its space's root,
// which the query fixture relies on.
DriveItem file(std::string id, std::optional<std::string> parent = std::nullopt, Space space = Space::personal) {
    return DriveItem{.id = std::move(id), .space = space, .parentId = std::move(parent), .name = "n"};
}

// Differs from file only in kind. place() accepts a live item as a place only when it is a folder.
DriveItem folder(std::string id, std::optional<std::string> parent = std::nullopt, Space space = Space::personal) {
    DriveItem item = file(std::move(id), std::move(parent), space);
    item.kind = ItemKind::folder;
    return item;
}

DriveItem named(DriveItem item, std::string name) {
    item.name = std::move(name);
    return item;
}

DriveItem versioned(DriveItem item, std::int64_t version) {
    item.version = version;
    return item;
}

// Any trash time, here 1, makes isTrashed true. liveItems, children of a space and sibling then
// skip the item, while item() still finds it by id.
DriveItem trashed(DriveItem item) {
    item.trashedAt = 1;
    return item;
}

// Items are assigned in order, so a later item with the same id replaces an earlier one. The
// cursor defaults to zero in both spaces.
ItemIndex indexOf(std::initializer_list<DriveItem> items, SyncAnchor cursor = SyncAnchor::zero) {
    ItemIndex index;
    for (const DriveItem& item : items) index.items.assign(item);
    index.cursor = cursor;
    return index;
}

// Sorting makes comparisons independent of the order in which the index returns items.
std::vector<std::string> ids(std::vector<DriveItem> items) {
    std::vector<std::string> result;
    for (const DriveItem& item : items) result.push_back(item.id);
    std::sort(result.begin(), result.end());
    return result;
}

using IDs = std::vector<std::string>;

// Binary mode passes test bytes such as \xFF through unchanged. The temporary stream flushes and
// closes at the end of the statement, before the load that follows.
void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Masking with 07777 drops the file-type bits, so the result compares directly with 0600 or 0700.
mode_t permissions(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// --- The file ---

struct LoadCase {
    const char* name;
    // With no contents, nothing is written, which exercises the missing-file path.
    std::optional<std::string> contents;  // none: no file at all
};

// Test listings show the case's name, not its bytes.
void PrintTo(const LoadCase& loadCase, std::ostream* out) { *out << loadCase.name; }

class LoadOfAnUnusableFile : public ::testing::TestWithParam<LoadCase> {};

// Every unusable file loads as a default index with a zero cursor and format 1, and nothing is
// thrown.
TEST_P(LoadOfAnUnusableFile, GivesAnEmptyIndex) {
    test::TempFolder folder;
    const auto path = folder / "index-v1.json";
    if (GetParam().contents) writeFile(path, *GetParam().contents);
    const ItemIndex loaded = ItemIndex::load(path);
    EXPECT_EQ(loaded, ItemIndex());
    EXPECT_EQ(loaded.cursor, SyncAnchor::zero);
    EXPECT_EQ(loaded.format, 1);
}

// A valid entry reused by OneBadItem. There, a second entry with the unknown space "mine" must
// reject the whole file, not just that item.
constexpr const char* item = R"({"id":"a","space":"personal","kind":"file","name":"a.txt"})";

// Cursor and format are strict: text, a float such as 3.0, a missing space, a missing key or
// format 2 each reject the file. The last lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Files, LoadOfAnUnusableFile,
    ::testing::Values(LoadCase{"Missing", std::nullopt}, LoadCase{"Empty", ""}, LoadCase{"EmptyObject", "{}"},
                      LoadCase{"InvalidJSON", "{\"items\":"}, LoadCase{"NotUTF8", "{\"items\":{},\"x\":\"\xFF\"}"},
                      LoadCase{"Array", "[]"},
                      LoadCase{"Format2", R"({"items":{},"cursor":{"personal":3,"shared":4},"format":2})"},
                      LoadCase{"FormatAsText", R"({"items":{},"cursor":{"personal":3,"shared":4},"format":"1"})"},
                      LoadCase{"NoCursor", R"({"items":{},"format":1})"},
                      LoadCase{"NoItems", R"({"cursor":{"personal":3,"shared":4},"format":1})"},
                      LoadCase{"NoFormat", R"({"items":{},"cursor":{"personal":3,"shared":4}})"},
                      LoadCase{"CursorAsText", R"({"items":{},"cursor":{"personal":"3","shared":4},"format":1})"},
                      LoadCase{"CursorAsFloat", R"({"items":{},"cursor":{"personal":3.0,"shared":4},"format":1})"},
                      LoadCase{"CursorMissingASpace", R"({"items":{},"cursor":{"personal":3},"format":1})"},
                      LoadCase{"OneBadItem",
                               std::string(R"({"cursor":{"personal":3,"shared":4},"format":1,"items":{"a":)") + item +
                                   R"(,"b":{"id":"b","space":"mine","kind":"file","name":"b"}}})"}),
    [](const auto& info) { return std::string(info.param.name); });

// Item numbers are lenient where cursors are not: size "123" loads as 123 and version 2.9 loads as
// 2. Entries are keyed by their JSON key, not their id, so "key" holds id "other". Of two "twice"
// keys the later wins, and the unknown "extra" is ignored.
TEST(ItemIndexFile, LoadsLenientItemNumbersAndTakesEntriesAsWritten) {
    test::TempFolder folder;
    const auto path = folder / "index-v1.json";
    writeFile(path, R"({"format":1,"cursor":{"personal":3,"shared":4},"extra":true,"items":{)"
                    R"("a":{"id":"a","space":"personal","kind":"file","name":"a.txt","size":"123","version":2.9},)"
                    R"("key":{"id":"other","space":"shared","kind":"folder","name":"F"},)"
                    R"("twice":{"id":"twice","space":"shared","kind":"file","name":"first"},)"
                    R"("twice":{"id":"twice","space":"shared","kind":"file","name":"second"}}})");
    const ItemIndex loaded = ItemIndex::load(path);
    EXPECT_EQ(loaded.cursor, (SyncAnchor{3, 4}));
    ASSERT_EQ(loaded.items.size(), 3u);
    EXPECT_EQ(loaded.items.at("a").size, 123);
    EXPECT_EQ(loaded.items.at("a").version, 2);
    EXPECT_EQ(loaded.items.at("key").id, "other");
    EXPECT_FALSE(loaded.items.contains("other"));
    EXPECT_EQ(loaded.items.at("twice").name, "second");

    // Saved again, each entry keeps its key.
    loaded.save(path);
    // Saving writes each entry under its original key, so key "key" with id "other" loads back the
    // same.
    EXPECT_EQ(ItemIndex::load(path), loaded);
}

// A save creates missing parent folders with mode 0700 and the file with 0600. The round trip
// covers a Cyrillic name, quotes and a slash in the mime, a negative createdAt and a size above 32
// bits.
TEST(ItemIndexFile, SaveCreatesPrivateFoldersAndLoadsBackEqual) {
    test::TempFolder root;
    const auto path = root / "group" / "FileProvider" / "index-v1.json";
    DriveItem full = versioned(named(file("f", "d"), "Отчёт.docx"), 9);
    // 5'000'000'000 is above 2^31 - 1 (2'147'483'647), so truncation to 32 bits would show.
    full.size = 5'000'000'000;
    full.mime = "application/x\"quoted\"/slash";
    full.createdAt = -5;
    full.updatedAt = 1'700'000'000'123;
    full.trashedAt = 1'700'000'000'999;
    full.role = "owner";
    full.owner = "anna@example.com";
    full.createdBy = "Anna";
    const ItemIndex index = indexOf({full, folder("d", std::nullopt, Space::shared)}, SyncAnchor{12, 34});

    index.save(path);
    EXPECT_EQ(ItemIndex::load(path), index);
    EXPECT_EQ(permissions(path), 0600);
    EXPECT_EQ(permissions(path.parent_path()), 0700);
    EXPECT_EQ(permissions(path.parent_path().parent_path()), 0700);

    // Exactly the three keys, and nothing left beside the file.
    auto document = json::Document::parse(index.encoded());
    std::vector<std::string> keys;
    for (auto [key, value] : document.root().object()) keys.emplace_back(key);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (IDs{"cursor", "format", "items"}));
    // One entry in the folder means no temporary file is left beside the saved one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()), {}), 1);
}

// With a symlink at the path, the save replaces the link itself instead of writing through it, so
// the target keeps "keep".
TEST(ItemIndexFile, SaveReplacesAnOlderFileAndALinkPlantedAtItsPlace) {
    test::TempFolder root;
    const auto path = root / "index-v1.json";
    const auto elsewhere = root / "elsewhere.json";
    writeFile(elsewhere, "keep");
    std::filesystem::create_symlink(elsewhere, path);

    const ItemIndex index = indexOf({file("a")}, SyncAnchor{1, 2});
    index.save(path);
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    EXPECT_EQ(ItemIndex::load(path), index);
    EXPECT_EQ(readFile(elsewhere), "keep");
}

TEST(ItemIndexFile, FailedSaveThrowsAndLeavesNoTemporaryFile) {
    test::TempFolder root;
    // A folder in the file's place makes the final rename fail, after the
    // temporary file has been written (even for root).
    const auto path = root / "index-v1.json";
    // The folder is not empty, so renaming a file over it fails.
    std::filesystem::create_directory(path);
    writeFile(path / "inside", "x");
    EXPECT_THROW(indexOf({file("new")}).save(path), std::system_error);
    // Only that folder remains in root, so the temporary file was removed after the failure.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root.path()), {}), 1);

    // A file where the folder should be.
    writeFile(root / "blocked", "x");
    // A regular file standing where a parent folder should be makes the save throw as well.
    EXPECT_THROW(indexOf({file("new")}).save(root / "blocked" / "index-v1.json"), std::system_error);
}

TEST(ItemIndexFile, FailedSaveIntoAReadOnlyFolderKeepsTheOldFile) {
    // Root ignores the missing write bit, so this save would succeed and the test would not hold.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    test::TempFolder root;
    const auto folder = root / "FileProvider";
    const auto path = folder / "index-v1.json";
    const ItemIndex old = indexOf({file("old")});
    old.save(path);

    // Read and search only: the old file can still be read, but no new entry can be created in the
    // folder.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_THROW(indexOf({file("new")}).save(path), std::system_error);
    // Write permission is restored before loading, which also lets TempFolder remove the folder
    // afterwards.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    EXPECT_EQ(ItemIndex::load(path), old);
}

// --- Queries ---

class ItemIndexQueries : public ::testing::Test {
protected:
    // Covers both space roots, a shared child c2 inside personal folder P, and a live child c3
    // inside trashed folder T.
    ItemIndex index = indexOf({
        folder("P"),                              // personal root
        file("p1"),                               // personal root
        trashed(file("p2")),                      // personal root, trashed
        file("s1", std::nullopt, Space::shared),  // shared root
        file("c1", "P"),                          // in P
        file("c2", "P", Space::shared),           // in P, from the other space
        trashed(folder("T")),                     // trashed folder
        file("c3", "T"),                          // in the trashed folder
    });
};

TEST_F(ItemIndexQueries, TrashedItemsAreFoundByIDOnly) {
    EXPECT_TRUE(index.item("p2").has_value());
    EXPECT_FALSE(index.item("missing").has_value());
    // c3 is live although its folder T is trashed: liveItems checks only each item's own trash
    // state.
    EXPECT_EQ(ids(index.liveItems()), (IDs{"P", "c1", "c2", "c3", "p1", "s1"}));
}

TEST_F(ItemIndexQueries, ChildrenOfSpaceFoldersAndFolders) {
    // The personal root gives P and p1 but not trashed p2. P lists c2 from the shared space,
    // because children follow the parent id. A file or a missing id has no children.
    const std::pair<ItemRef, IDs> cases[] = {
        {ItemRef::space(Space::personal), {"P", "p1"}},
        {ItemRef::space(Space::shared), {"s1"}},
        {ItemRef::item("P"), {"c1", "c2"}},
        {ItemRef::item("T"), {"c3"}},
        {ItemRef::item("p1"), {}},
        {ItemRef::item("missing"), {}},
    };
    for (const auto& [parent, expected] : cases) {
        EXPECT_EQ(ids(index.children(parent)), expected) << parent.identifier();
    }
}

TEST_F(ItemIndexQueries, PlaceIsASpaceRootOrALiveFolder) {
    // The textual ref "space.shared" resolves like ItemRef::space(Space::shared). A file, a
    // trashed folder and a missing id are not places.
    const std::pair<ItemRef, std::optional<ServerPlace>> cases[] = {
        {ItemRef("space.shared"), ServerPlace{Space::shared, std::nullopt}},
        {ItemRef::space(Space::personal), ServerPlace{Space::personal, std::nullopt}},
        {ItemRef::item("P"), ServerPlace{Space::personal, "P"}},
        {ItemRef::item("p1"), std::nullopt},
        {ItemRef::item("T"), std::nullopt},
        {ItemRef::item("missing"), std::nullopt},
    };
    for (const auto& [ref, expected] : cases) EXPECT_EQ(index.place(ref), expected) << ref.identifier();
}

// Names match after canonical equivalence but stay case sensitive, and only among live items with
// the given parent in the given space.
TEST(ItemIndexSibling, MatchesCanonicallyEquivalentNamesCaseSensitively) {
    const std::string composed = "Caf\xC3\xA9.txt";     // é as one scalar
    const std::string decomposed = "Cafe\xCC\x81.txt";  // e + combining acute
    const ItemIndex index =
        indexOf({named(file("a"), decomposed), trashed(named(file("t"), "gone.txt")), named(file("b", "F"), composed)});
    const ItemRef root = ItemRef::space(Space::personal);
    ASSERT_TRUE(index.sibling(composed, root));
    EXPECT_EQ(index.sibling(composed, root)->id, "a");
    EXPECT_EQ(index.sibling(decomposed, ItemRef::item("F"))->id, "b");
    EXPECT_FALSE(index.sibling("CAF\xC3\x89.txt", root));
    EXPECT_FALSE(index.sibling("gone.txt", root));
    EXPECT_FALSE(index.sibling(composed, ItemRef::space(Space::shared)));
}

// --- Changes ---

TEST(ItemIndexApply, HigherOrEqualVersionWins) {
    // Against a stored version of 7, an arriving 5 is ignored while 7 and 8 replace the item.
    // apply and upsert follow the same rule.
    const std::pair<std::int64_t, std::string> cases[] = {{5, "stored"}, {7, "arrived"}, {8, "arrived"}};
    for (const auto& [version, winner] : cases) {
        ItemIndex index = indexOf({versioned(named(file("a"), "stored"), 7)});
        index.apply(SyncPage{1, false, {versioned(named(file("a"), "arrived"), version)}, {}}, Space::personal, 0);
        EXPECT_EQ(index.items.at("a").name, winner) << version;

        ItemIndex upserted = indexOf({versioned(named(file("a"), "stored"), 7)});
        upserted.upsert(versioned(named(file("a"), "arrived"), version));
        EXPECT_EQ(upserted.items.at("a").name, winner) << version;
    }
}

TEST(ItemIndexApply, DeletionsFollowItemsAndTrashedItemsStay) {
    ItemIndex index = indexOf({file("old")});
    // Deletions run after the page's items, so A is added and then removed. The unknown id
    // never-seen is ignored, and trashed T stays stored.
    index.apply(SyncPage{1, false, {file("A"), trashed(file("T")), file("B")}, {"A", "old", "never-seen"}},
                Space::personal, 0);
    EXPECT_EQ(ids(index.liveItems()), (IDs{"B"}));
    EXPECT_TRUE(index.item("T")->isTrashed());

    index.remove("B");
    // A second removal of a missing id changes nothing and does not fail.
    index.remove("B");
    EXPECT_FALSE(index.item("B"));
}

// The index store moves a page's items in when it has no use for them after.
TEST(ItemIndexApply, MovingThePageInGivesTheSameIndexAsCopyingIt) {
    // In the page, a at version 5 loses to the stored 7. gone is both in the items and among the
    // deletions, and ends deleted.
    const ItemIndex before = indexOf({versioned(named(file("a"), "stored"), 7), file("b"), file("gone")});
    const SyncPage page{
        9,
        true,
        {versioned(named(file("a"), "older"), 5), versioned(named(file("b"), "newer"), 2), file("c"), file("gone")},
        {"gone"}};
    ItemIndex copied = before;
    const SyncPage kept = page;
    copied.apply(kept, Space::shared, 0);
    EXPECT_EQ(kept, page) << "a page applied by copy stays as it was";

    ItemIndex moved = before;
    moved.apply(SyncPage(page), Space::shared, 0);
    EXPECT_EQ(moved, copied);
    EXPECT_EQ(moved.items.at("a").name, "stored");
    EXPECT_EQ(moved.items.at("b").name, "newer");
    EXPECT_FALSE(moved.item("gone"));
    EXPECT_EQ(moved.cursor.shared, 9);
}

TEST(ItemIndexApply, CursorNeverSkipsAGapNorMovesBack) {
    struct Case {
        std::int64_t stored, from, pageCursor, expected;
    };
    // The cursor advances only when the stored cursor equals from. Stored 8 with from 10 is a gap,
    // so it stays 8. Stored 10 becomes 11. Stored 12 stays 12 rather than moving back to 11.
    const Case cases[] = {
        {8, 10, 11, 8},  // the feed between 8 and 10 is unseen
        {10, 10, 11, 11},
        {12, 10, 11, 12},
        {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        for (Space space : allSpaces) {
            ItemIndex index = indexOf({}, SyncAnchor{100, 100});
            // Only this space's cursor is set, so the other space staying at 100 shows apply
            // touched just one.
            index.cursor[space] = c.stored;
            index.apply(SyncPage{c.pageCursor, false, {file("x")}, {}}, space, c.from);
            SyncAnchor expected{100, 100};
            expected[space] = c.expected;
            EXPECT_EQ(index.cursor, expected) << c.stored << " " << c.from;
            EXPECT_TRUE(index.item("x")) << "the page's items are stored even across a gap";
        }
    }
}

}  // namespace
}  // namespace orvel
