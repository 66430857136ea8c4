/*
 * Remembers, per space, which ids applied pages deleted, and stops pages from older requests still
 * in flight from bringing them back. One counter hands out tickets both to started requests and to
 * recorded pages, so a deletion's ticket can be compared with the ticket of each open request.
 * requestStarted and requestEnded must bracket every request, because prune keeps a deletion only
 * while a request started before it is still open.
 */
#include "core/index/recent_deletions.h"

#include <algorithm>

namespace orvel {
namespace {

// Every space other than personal shares the second map.
std::size_t slot(Space space) { return space == Space::personal ? 0 : 1; }

}  // namespace

RecentDeletions::Ticket RecentDeletions::requestStarted() {
    const Ticket ticket = ++clock_;
    inFlight_.insert(ticket);
    return ticket;
}

void RecentDeletions::requestEnded(Ticket ticket) {
    if (auto found = inFlight_.find(ticket); found != inFlight_.end()) inFlight_.erase(found);
    prune();
}

void RecentDeletions::record(Space space, const SyncPage& page) {
    if (page.deleted.empty()) return;
    const Ticket now = ++clock_;
    auto& deleted = deleted_[slot(space)];
    for (const std::string& id : page.deleted) {
        Deletion& deletion = deleted[id];
        // A recordedAt of 0 marks a new entry, since tickets start at 1; a repeat keeps the higher
        // cursor, so deletions at cursors 7 then 5 keep 7.
        deletion.cursor = deletion.recordedAt == 0 ? page.cursor : std::max(deletion.cursor, page.cursor);
        deletion.recordedAt = now;
        recordOrder_.push_back(Recorded{now, space, id});
    }
    prune();
}

bool RecentDeletions::suppresses(Space space, const std::string& id, std::int64_t cursor) const {
    const auto& deleted = deleted_[slot(space)];
    auto found = deleted.find(id);
    return found != deleted.end() && found->second.cursor >= cursor;
}

std::optional<SyncPage> RecentDeletions::withoutDeleted(Space space, const SyncPage& page) const {
    if (deleted_[slot(space)].empty()) return std::nullopt;
    auto isSuppressed = [&](const DriveItem& item) { return suppresses(space, item.id, page.cursor); };
    if (std::none_of(page.items.begin(), page.items.end(), isSuppressed)) return std::nullopt;
    SyncPage kept = page;
    std::erase_if(kept.items, isSuppressed);
    return kept;
}

void RecentDeletions::prune() {
    // A deletion matters only to requests sent before it was recorded.
    const Ticket oldestInFlight = inFlight_.empty() ? clock_ + 1 : *inFlight_.begin();
    while (!recordOrder_.empty() && recordOrder_.front().at < oldestInFlight) {
        const Recorded& oldest = recordOrder_.front();
        auto& deleted = deleted_[slot(oldest.space)];
        auto found = deleted.find(oldest.id);
        // The same id may be queued more than once; only the newest queue entry, whose ticket
        // matches recordedAt, may erase it.
        if (found != deleted.end() && found->second.recordedAt == oldest.at) deleted.erase(found);
        recordOrder_.pop_front();
    }
}

}  // namespace orvel
