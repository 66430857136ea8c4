/*
 * Turns reported changes and folder listings into replica entries and hands each batch to the
 * drive's ServiceRead in one call.
 */
#include "fileprovider/host/mount/table_refresh.h"

namespace orvel::host {

void applyWorkingSetChanges(ServiceRead& read, const std::vector<Change>& changes, bool whole) {
    std::vector<ReplicaEntry> updated;
    std::vector<fp::ItemIdentifier> deleted;
    for (const Change& change : changes) {
        if (change.updated) {
            updated.push_back(replicaEntryOf(*change.updated));
        } else {
            deleted.push_back(change.deleted);
        }
    }
    // A whole set replaces the table, so its deletions are not passed on: whatever it leaves out
    // goes anyway.
    if (whole) return read.applyWhole(std::move(updated));
    // An empty incremental batch makes no call.
    if (updated.empty() && deleted.empty()) return;
    read.apply(std::move(updated), deleted);
}

void applyFolderListing(ServiceRead& read, const fp::ItemIdentifier& folder, const fp::ItemList& items) {
    std::vector<ReplicaEntry> listed;
    listed.reserve(items.size());
    for (const std::shared_ptr<const fp::Item>& item : items) listed.push_back(replicaEntryOf(*item));
    read.applyListing(folder, std::move(listed));
}

}  // namespace orvel::host
