/*
 * Tests of Recents. They cover building the recent-files list from an ItemIndex, naming the folder
 * an entry lives in, recognising conflict-copy names and finding the account's email. Helpers
 * build DriveItems that differ only by id, time, parent and kind, load them into an ItemIndex and
 * pull the ids out of a RecentEntry list. The conflict test builds its names with
 * Naming::conflictName, so Recents has to recognise the exact shape that Naming produces.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "core/naming/naming.h"
#include "core/recents/recents.h"

namespace orvel {
namespace {

// Conflict labels passed to entries and isConflictCopy. The cases that use a one-label list and an
// empty list show that only names using one of the passed labels count as conflict copies.
const std::vector<std::string> appLabels{"конфликт", "münaqişə", "conflict", "Konflikt"};

// Every item is named file.txt, has size 42 and is created by Anna. FillsEveryField relies on Anna
// showing up as the entry's by field.
DriveItem item(std::string id, std::int64_t updatedAt, std::optional<std::string> parent = std::nullopt,
               ItemKind kind = ItemKind::file) {
    return DriveItem{.id = std::move(id),
                     .parentId = std::move(parent),
                     .kind = kind,
                     .name = "file.txt",
                     .size = 42,
                     .updatedAt = updatedAt,
                     .createdBy = "Anna"};
}

ItemIndex indexOf(std::vector<DriveItem> items) {
    ItemIndex index;
    // Each item is moved into index.items through assign.
    for (DriveItem& each : items) index.items.assign(std::move(each));
    return index;
}

std::vector<std::string> ids(const std::vector<RecentEntry>& entries) {
    std::vector<std::string> result;
    for (const RecentEntry& entry : entries) result.push_back(entry.id);
    return result;
}

using IDs = std::vector<std::string>;

// Neither the trashed "gone" nor the folder appears, even though both are newer than every live
// file. The three items at time 300 come out c, b, B because ids compare by bytes, and lowercase
// letters sort above uppercase.
TEST(RecentEntries, NewestLiveFilesFirstWithTheGreaterIDOnTies) {
    DriveItem gone = item("gone", 900);
    gone.trashedAt = 1;
    const ItemIndex index = indexOf({item("a", 100), item("b", 300), item("c", 300), item("B", 300), item("d", 200),
                                     item("folder", 999, std::nullopt, ItemKind::folder), gone,
                                     // Composed forms order ids: é (U+00E9) sorts above "z".
                                     item("e\xCC\x81", 50), item("z", 50)});
    // A limit of 0 gives an empty list. A limit of 20, above the seven live files, returns all of
    // them in order.
    const std::pair<std::size_t, IDs> cases[] = {
        {0, {}},
        {1, {"c"}},
        {3, {"c", "b", "B"}},
        {20, {"c", "b", "B", "d", "a", "e\xCC\x81", "z"}},
    };
    for (const auto& [limit, expected] : cases) {
        EXPECT_EQ(ids(Recents::entries(index, limit, appLabels)), expected) << limit;
    }
    // An empty index gives an empty list.
    EXPECT_TRUE(Recents::entries(ItemIndex(), 20, appLabels).empty());
}

TEST(RecentEntries, SelectionMatchesAFullSortOnManyFiles) {
    // Many ties and a limit smaller than the input exercise the bounded selection.
    std::vector<DriveItem> items;
    // 7919 shares no factor with 500, so i * 7919 % 500 permutes 0..499 and all 500 ids are
    // distinct. For example, i = 1 gives "id419" at time 1. The times i % 13 take only 13 values,
    // which leaves dozens of ties at each time.
    for (int i = 0; i < 500; ++i) items.push_back(item("id" + std::to_string(i * 7919 % 500), i % 13));
    const ItemIndex index = indexOf(items);
    // The reference order is a full sort by the same rule: newer first, then the greater id as a
    // byte string, so "id99" comes before "id419".
    std::sort(items.begin(), items.end(), [](const DriveItem& a, const DriveItem& b) {
        return a.updatedAt != b.updatedAt ? a.updatedAt > b.updatedAt : a.id > b.id;
    });
    IDs expected;
    for (int i = 0; i < 20; ++i) expected.push_back(items[i].id);
    EXPECT_EQ(ids(Recents::entries(index, 20, appLabels)), expected);
}

TEST(RecentEntries, FillsEveryField) {
    DriveItem report = item("r", 1500, "F");
    // The name has the conflict shape with the label "conflict", one of appLabels, so isConflict
    // must come out true.
    report.name = "Report (conflict, Mac, 2024-03-05 14-07).pdf";
    // Five billion does not fit in 32 bits, so this checks that the size is carried without
    // truncation.
    report.size = 5'000'000'000;
    DriveItem parent = item("F", 1, std::nullopt, ItemKind::folder);
    parent.name = "Документы";
    // The parent folder is itself excluded from the list, so only the report remains.
    const auto entries = Recents::entries(indexOf({report, parent}), 20, appLabels);
    ASSERT_EQ(entries.size(), 1u);
    // category pdf comes from the ".pdf" extension, folder from the parent's name, and updatedAt
    // from the raw milliseconds through dateFromEpochMilliseconds.
    EXPECT_EQ(entries[0], (RecentEntry{.id = "r",
                                       .name = report.name,
                                       .folder = "Документы",
                                       .category = FileCategory::pdf,
                                       .size = 5'000'000'000,
                                       .updatedAt = dateFromEpochMilliseconds(1500),
                                       .by = "Anna",
                                       .isConflict = true}));
}

TEST(RecentFolderName, ParentNameOrTheSpaceFolderName) {
    DriveItem trashedParent = item("T", 1, std::nullopt, ItemKind::folder);
    trashedParent.name = "Old";
    trashedParent.trashedAt = 5;
    const ItemIndex index = indexOf({trashedParent});
    DriveItem shared = item("s", 1);
    shared.space = Space::shared;

    // A trashed parent still supplies its name.
    EXPECT_EQ(Recents::folderName(item("a", 1, "T"), index), "Old");
    // A parent id that is not in the index falls back to the personal-space name, the same as
    // having no parent at all.
    EXPECT_EQ(Recents::folderName(item("a", 1, "missing"), index), "Мой диск");
    EXPECT_EQ(Recents::folderName(item("a", 1), index), "Мой диск");
    EXPECT_EQ(Recents::folderName(shared, index), "Общий диск компании");
}

TEST(ConflictCopy, RecognisesTheShapeNamingProduces) {
    // 2024-03-05 at 14:00, formatted in UTC by conflictName.
    const auto date = std::chrono::sys_days(std::chrono::year{2024} / 3 / 5) + std::chrono::hours(14);
    const std::string made = Naming::conflictName("Report.docx", "conflict", "Mac", date, "UTC");
    const std::string noExtension = Naming::conflictName("notes", "münaqişə", "Mac", date, "UTC");
    const std::string otherLabel = Naming::conflictName("Report.docx", "Konflikt", "Mac", date, "UTC");

    const std::pair<std::string, bool> cases[] = {
        {made, true},
        {noExtension, true},
        {"archive.tar (конфликт, Mac, 2024-03-05 14-07).gz", true},
        {"Report (conflict, Mac, 2024-03-05 14-07) final.docx", false},  // base does not end with ")"
        {"Report (Conflict, Mac, 2024-03-05 14-07).docx", false},        // case matters
        {"Report (conflict,Mac).docx", false},
        {"Report.docx", false},
        {"(conflict, x)", false},                               // the label needs " (" before it
        {"m (mu\xCC\x88naqis\xCC\xA7\xC9\x99, Mac, d)", true},  // decomposed letters match
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(Recents::isConflictCopy(name, appLabels), expected) << name;

    // A name built with "Konflikt" is not a conflict copy when only "conflict" is offered, and an
    // empty label list rejects even Naming's own output.
    EXPECT_FALSE(Recents::isConflictCopy(otherLabel, {"conflict"}));
    EXPECT_FALSE(Recents::isConflictCopy(made, {}));
}

// accountEmail skips owners in the shared space and owners without '@'. A trashed personal item
// still counts, as its owner is the one returned.
TEST(AccountEmail, OwnerOfAPersonalItemThatLooksLikeAnEmail) {
    DriveItem sharedOwner = item("s", 1);
    sharedOwner.space = Space::shared;
    sharedOwner.owner = "boss@example.com";
    DriveItem noAt = item("n", 1);
    noAt.owner = "Anna Lee";
    DriveItem trashedMine = item("t", 1);
    trashedMine.owner = "anna@example.com";
    trashedMine.trashedAt = 3;

    EXPECT_EQ(Recents::accountEmail(indexOf({sharedOwner, noAt})), std::nullopt);
    EXPECT_EQ(Recents::accountEmail(indexOf({sharedOwner, noAt, trashedMine})), "anna@example.com");
    EXPECT_EQ(Recents::accountEmail(ItemIndex()), std::nullopt);
}

}  // namespace
}  // namespace orvel
