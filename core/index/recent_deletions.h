#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/model/service_records.h"
#include "core/model/space.h"

namespace orvel {

// Keeps deleted items from coming back. Two change-feed requests of one space
// may be in flight at once; when the page that deleted an item is applied
// before an older page that still lists it, the older page would store the
// item again and no later page would remove it. This remembers, in memory,
// the ids each applied page deleted with that page's cursor, for as long as a
// request that started before the deletion was applied is still in flight.
// Not thread-safe: the index store calls it under its lock.
class RecentDeletions {
public:
    using Ticket = std::uint64_t;

    // A change-feed request is about to be sent.
    Ticket requestStarted();
    // The request has been answered (and its page applied) or has failed.
    void requestEnded(Ticket ticket);

    // Remembers the deletions of a page of `space` that is being applied.
    void record(Space space, const SyncPage& page);
    // The page without the items that a page with an equal or higher cursor
    // deleted; none when it holds no such item.
    std::optional<SyncPage> withoutDeleted(Space space, const SyncPage& page) const;

    // IDs remembered, for tests.
    std::size_t size() const noexcept { return deleted_[0].size() + deleted_[1].size(); }

private:
    struct Deletion {
        std::int64_t cursor = 0;  // the highest cursor of a page that deleted the id
        Ticket recordedAt = 0;
    };
    struct Recorded {
        Ticket at;
        Space space;
        std::string id;
    };

    bool suppresses(Space space, const std::string& id, std::int64_t cursor) const;
    // Forgets deletions that no request in flight can contradict any more.
    void prune();

    Ticket clock_ = 0;
    std::multiset<Ticket> inFlight_;
    std::array<std::unordered_map<std::string, Deletion>, 2> deleted_;  // by space
    std::deque<Recorded> recordOrder_;                                  // oldest first
};

}  // namespace orvel
