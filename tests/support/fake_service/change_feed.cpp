/*
 * Keeps one ordered map per space from change sequence number to change, so a page is one
 * upper_bound lookup followed by a walk of at most limit plus one entries.
 */
#include "tests/support/fake_service/change_feed.h"

namespace orvel::fake {

void ChangeFeed::add(const std::string& space, Change change) {
    const std::int64_t at = change.at;
    // A change with a number already in the map replaces the older one rather than being added
    // beside it.
    bySpace_[space].insert_or_assign(at, std::move(change));
}

void ChangeFeed::drop(const std::string& space, std::int64_t at) {
    const auto found = bySpace_.find(space);
    if (found != bySpace_.end()) found->second.erase(at);
}

ChangeFeed::Slice ChangeFeed::after(const std::string& space, std::int64_t cursor, std::size_t limit) const {
    Slice slice;
    const auto found = bySpace_.find(space);
    if (found == bySpace_.end()) return slice;
    const std::map<std::int64_t, Change>& changes = found->second;
    for (auto it = changes.upper_bound(cursor); it != changes.end(); ++it) {
        // The limit is checked before pushing, so more is set only when a further change really
        // exists: with limit 2 and changes at 3, 6 and 8 after the cursor, 8 sets more.
        if (slice.changes.size() == limit) {
            slice.more = true;
            break;
        }
        slice.changes.push_back(&it->second);
    }
    return slice;
}

}  // namespace orvel::fake
