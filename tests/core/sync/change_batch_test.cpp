/*
 * Tests of parentFirst, which reorders DriveItems so that every parent present in the list comes
 * before its children, and of ChangeBatch, built from a SyncPage or from update and deletion lists
 * and combined with merge. A randomised test runs both the copying and the moving overload of
 * parentFirst, then checks the same rules against its own model: no repeated ids, the last value
 * of each id and parents first outside cycles.
 */
#include <gtest/gtest.h>

#include "core/sync/change_batch.h"

#include <map>
#include <random>

namespace orvel {
namespace {

DriveItem item(std::string id, std::optional<std::string> parent = std::nullopt, std::int64_t version = 0) {
    return DriveItem{.id = std::move(id), .parentId = std::move(parent), .name = "n", .version = version};
}

// Setting trashedAt to 1 is enough for ChangeBatch to drop the item from its updates.
DriveItem trashed(std::string id) {
    DriveItem result = item(std::move(id));
    result.trashedAt = 1;
    return result;
}

std::vector<std::string> ids(const std::vector<DriveItem>& items) {
    std::vector<std::string> result;
    for (const DriveItem& each : items) result.push_back(each.id);
    return result;
}

using IDs = std::vector<std::string>;

TEST(ParentFirst, MovesAncestorsBeforeTheirFirstDescendant) {
    EXPECT_EQ(ids(parentFirst({item("X", "F"), item("F")})), (IDs{"F", "X"}));
    // R is moved to just before B, and B to just before C. A and D, which have no parents in the
    // list, keep their places at the ends.
    EXPECT_EQ(ids(parentFirst({item("A"), item("C", "B"), item("B", "R"), item("R"), item("D")})),
              (IDs{"A", "R", "B", "C", "D"}));
    // Items whose parent is not in the list keep their order.
    EXPECT_EQ(ids(parentFirst({item("b", "zz"), item("a", "yy")})), (IDs{"b", "a"}));
    EXPECT_TRUE(parentFirst({}).empty());
}

TEST(ParentFirst, KeepsEachIDOnceWithItsLastValue) {
    // X appears twice; the output keeps a single X, carrying version 2 from its later entry.
    auto ordered = parentFirst({item("X", "F", 1), item("F"), item("X", "F", 2)});
    ASSERT_EQ(ids(ordered), (IDs{"F", "X"}));
    EXPECT_EQ(ordered[1].version, 2);
}

TEST(ParentFirst, BreaksCyclesAtTheEntryItem) {
    // Climbing from A reaches B, whose parent is A again, so the cycle is cut at the entry item A
    // and B goes first. A self-parented item comes out once.
    EXPECT_EQ(ids(parentFirst({item("A", "B"), item("B", "A")})), (IDs{"B", "A"}));
    EXPECT_EQ(ids(parentFirst({item("S", "S")})), (IDs{"S"}));
    // Climbing from A visits C, then B, then A again. The items reached come out furthest first, B
    // and then C, and A comes last.
    EXPECT_EQ(ids(parentFirst({item("A", "C"), item("B", "A"), item("C", "B")})), (IDs{"B", "C", "A"}));
}

// Lists with repeated ids, cycles and parents outside the list, ordered both by
// copying and by moving in place: the same order, each id once with its last
// value, every parent in the list before its child.
TEST(ParentFirst, CopyingAndInPlaceOrderingAgreeOnRandomLists) {
    // A fixed seed makes every run build the same 200 lists.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        // Lists hold 0 to 39 items with ids drawn from 0..24, so ids repeat. Parents are drawn
        // from 0..29: values 25..29 give no parent, and a drawn parent id may be missing from the
        // list.
        const int size = static_cast<int>(random() % 40);
        std::vector<DriveItem> items;
        for (int i = 0; i < size; ++i) {
            const int parent = static_cast<int>(random() % 30);
            items.push_back(item(std::to_string(random() % 25),
                                 parent < 25 ? std::optional(std::to_string(parent)) : std::nullopt, i));
        }
        const auto copied = parentFirst(items);
        auto input = items;
        // The same input is moved in this time, so the copy and the move overloads must agree item
        // for item.
        const auto moved = parentFirst(std::move(input));
        ASSERT_EQ(copied, moved);

        std::map<std::string, std::int64_t> lastVersion;
        for (const DriveItem& each : items) lastVersion[each.id] = each.version;
        std::map<std::string, std::size_t> position;
        for (std::size_t i = 0; i < moved.size(); ++i) {
            // emplace fails on an id already seen, which marks a repeated id.
            ASSERT_TRUE(position.emplace(moved[i].id, i).second) << "repeated " << moved[i].id;
            EXPECT_EQ(moved[i].version, lastVersion[moved[i].id]);
        }
        // Together with the check above, every distinct input id appears exactly once.
        ASSERT_EQ(position.size(), lastVersion.size());
        for (std::size_t i = 0; i < moved.size(); ++i) {
            if (!moved[i].parentId || !position.contains(*moved[i].parentId)) continue;
            // Only a cycle may put a parent after its child.
            bool inCycle = false;
            std::string current = *moved[i].parentId;
            // The walk climbs at most moved.size() + 1 steps, so a cycle that does not include
            // item i cannot loop forever. It stops early on meeting item i itself or on leaving
            // the list.
            for (std::size_t steps = 0; steps <= moved.size() && !inCycle; ++steps) {
                const DriveItem& step = moved[position[current]];
                if (step.id == moved[i].id) inCycle = true;
                if (!step.parentId || !position.contains(*step.parentId)) break;
                current = *step.parentId;
            }
            if (!inCycle) {
                EXPECT_LT(position[*moved[i].parentId], i) << moved[i].id;
            }
        }
    }
}

// A recursive climb a million levels deep would likely overflow the stack. This chain expects root
// "0" first and the deepest item last.
TEST(ParentFirst, HandlesAChainAMillionDeepWithoutRecursion) {
    constexpr int depth = 1'000'000;
    std::vector<DriveItem> chain;
    chain.reserve(depth);
    // Deepest child first, so the whole chain is climbed from the first item.
    for (int i = depth - 1; i >= 0; --i) {
        // Item i has parent i - 1, and item 0 has none.
        chain.push_back(item(std::to_string(i), i == 0 ? std::nullopt : std::optional(std::to_string(i - 1))));
    }
    auto ordered = parentFirst(chain);
    ASSERT_EQ(ordered.size(), static_cast<std::size_t>(depth));
    EXPECT_EQ(ordered.front().id, "0");
    EXPECT_EQ(ordered.back().id, std::to_string(depth - 1));
}

TEST(ChangeBatch, ReportsTrashedItemsAsDeletions) {
    SyncPage page{9, false, {item("A"), item("B"), trashed("C")}, {"D", "C"}};
    // Trashed C is dropped from updates. C is already among the page's deletions, so the expected
    // deletions stay D, C.
    EXPECT_EQ(ChangeBatch(page), ChangeBatch({item("A"), item("B")}, {"D", "C"}));

    // When an id is both listed and deleted, the deletion wins and A leaves the updates.
    SyncPage listedAndDeleted{1, false, {item("A"), item("E")}, {"A"}};
    ChangeBatch batch(listedAndDeleted);
    EXPECT_EQ(ids(batch.updates), (IDs{"E"}));
    EXPECT_EQ(batch.deletions, (IDs{"A"}));
}

TEST(ChangeBatch, OrdersPageUpdatesParentsFirst) {
    SyncPage page{1, false, {item("child", "dir"), item("dir")}, {}};
    EXPECT_EQ(ids(ChangeBatch(page).updates), (IDs{"dir", "child"}));
}

TEST(ChangeBatch, MergeLetsTheLaterBatchDecide) {
    ChangeBatch earlier({item("A")}, {"B"});
    // The later batch decides each id: its deletion of A removes the earlier update, and its
    // update of B replaces the earlier deletion.
    earlier.merge(ChangeBatch({item("B")}, {"A"}));
    EXPECT_EQ(earlier, ChangeBatch({item("B")}, {"A"}));

    ChangeBatch personal({item("X", "F"), item("G", std::nullopt, 1)}, {"D"});
    // After the merge, updates are ordered parents first across both batches: F from the later
    // batch moves ahead of X. G keeps the later version 2, and deletions join without a second D.
    personal.merge(ChangeBatch({item("F"), item("G", std::nullopt, 2)}, {"D", "E"}));
    EXPECT_EQ(ids(personal.updates), (IDs{"F", "X", "G"}));
    EXPECT_EQ(personal.updates[2].version, 2);
    EXPECT_EQ(personal.deletions, (IDs{"D", "E"}));
}

TEST(ChangeBatch, IsEmptyOnlyWithoutUpdatesAndDeletions) {
    EXPECT_TRUE(ChangeBatch().isEmpty());
    EXPECT_FALSE(ChangeBatch({}, {"a"}).isEmpty());
    EXPECT_FALSE(ChangeBatch({item("a")}, {}).isEmpty());
}

}  // namespace
}  // namespace orvel
