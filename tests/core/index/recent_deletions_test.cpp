/*
 * Checks that RecentDeletions strips ids deleted by a recorded sync page from same-space pages
 * whose cursor is not past the deletion's, and returns a copy only when something was removed. An
 * entry is kept only while a token that requestStarted gave before the record call is still open.
 * requestEnded drops it once no such token remains.
 */
#include <gtest/gtest.h>

#include "core/index/recent_deletions.h"

namespace orvel {
namespace {

DriveItem file(std::string id) { return DriveItem{.id = std::move(id), .name = "n"}; }

// Fields in order: cursor 20, no further pages, no items, and id X deleted.
const SyncPage deletingX{20, false, {}, {"X"}};

TEST(RecentDeletions, SuppressesOnlyOlderOrEqualPagesOfTheSameSpace) {
    RecentDeletions deletions;
    const auto older = deletions.requestStarted();
    deletions.record(Space::personal, deletingX);

    // Cursors 10 and 20 are at or before the deletion's 20 and hold X, so X is stripped. Cursor 21
    // is newer, and the last page has no X, so both give nullopt.
    const std::pair<SyncPage, bool> cases[] = {
        {SyncPage{10, false, {file("X"), file("Y")}, {}}, true},
        {SyncPage{20, false, {file("X")}, {}}, true},
        {SyncPage{21, false, {file("X")}, {}}, false},
        {SyncPage{10, false, {file("Y")}, {}}, false},
    };
    for (const auto& [page, suppressed] : cases) {
        auto kept = deletions.withoutDeleted(Space::personal, page);
        EXPECT_EQ(kept.has_value(), suppressed) << page.cursor;
        if (kept) {
            for (const DriveItem& item : kept->items) EXPECT_NE(item.id, "X");
            EXPECT_EQ(kept->cursor, page.cursor);
        }
    }
    EXPECT_FALSE(deletions.withoutDeleted(Space::shared, SyncPage{10, false, {file("X")}, {}}));
    deletions.requestEnded(older);
}

TEST(RecentDeletions, ForgetsWhenNoEarlierRequestIsInFlight) {
    RecentDeletions deletions;
    deletions.record(Space::personal, deletingX);
    EXPECT_EQ(deletions.size(), 0u) << "nothing in flight can contradict it";

    const auto older = deletions.requestStarted();
    deletions.record(Space::personal, deletingX);
    const auto newer = deletions.requestStarted();
    EXPECT_EQ(deletions.size(), 1u);
    deletions.requestEnded(older);
    EXPECT_EQ(deletions.size(), 0u) << "the newer request was sent after the deletion was known";
    deletions.requestEnded(newer);

    // A later deletion of the same id keeps it while a request older than that deletion is out.
    const auto first = deletions.requestStarted();
    deletions.record(Space::personal, deletingX);
    const auto second = deletions.requestStarted();
    // Recording X again at cursor 30 moves its cutoff, so the cursor-25 page below is still
    // stripped after the first token ends.
    deletions.record(Space::personal, SyncPage{30, false, {}, {"X"}});
    deletions.requestEnded(first);
    EXPECT_EQ(deletions.size(), 1u);
    EXPECT_TRUE(deletions.withoutDeleted(Space::personal, SyncPage{25, false, {file("X")}, {}}));
    deletions.requestEnded(second);
    EXPECT_EQ(deletions.size(), 0u);
}

}  // namespace
}  // namespace orvel
