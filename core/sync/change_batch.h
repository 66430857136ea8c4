#pragma once

#include <string>
#include <vector>

#include "core/model/drive_item.h"
#include "core/model/service_records.h"

namespace orvel {

// Orders items so that every item whose parent is in the list comes after that
// parent; each id once, with the value of its last occurrence. Parent cycles
// cannot loop. Iterative, so arbitrarily deep chains cannot exhaust the stack.
[[nodiscard]] std::vector<DriveItem> parentFirst(const std::vector<DriveItem>& items);
// The same, moving the items instead of copying them.
[[nodiscard]] std::vector<DriveItem> parentFirst(std::vector<DriveItem>&& items);

// What one change enumeration reports: items to create or update, parents
// first, and ids to delete; each id at most once per list.
struct ChangeBatch {
    std::vector<DriveItem> updates;
    std::vector<std::string> deletions;

    ChangeBatch() = default;
    ChangeBatch(std::vector<DriveItem> updates, std::vector<std::string> deletions)
        : updates(std::move(updates)), deletions(std::move(deletions)) {}
    // Items moved to the service's trash are reported as deletions.
    explicit ChangeBatch(const SyncPage& page);

    // Folds a later batch into this one; what the later batch says about an id wins.
    void merge(const ChangeBatch& later);

    [[nodiscard]] bool isEmpty() const noexcept { return updates.empty() && deletions.empty(); }

    bool operator==(const ChangeBatch&) const = default;
};

}  // namespace orvel
