#include "fileprovider/host/mount/table_refresh.h"

#include <set>
#include <string>

namespace orvel::host {
namespace {

// Every item below `folder` in the table, folders before their children.
void collectBelow(const ReplicaTable& table, std::string_view folder, std::vector<fp::ItemIdentifier>& found) {
    for (const ReplicaEntry* child : table.children(folder)) {
        found.push_back(child->identifier);
        if (child->isFolder) collectBelow(table, child->identifier, found);
    }
}

void forgetContentsOfTheGone(const MountedDrive& drive, ContentCache& cache) {
    const ReplicaTable table = drive.table();
    for (const std::string& identifier : cache.identifiers()) {
        if (table.find(identifier)) continue;
        try {
            cache.forget(identifier);
        } catch (const fp::Error&) {
            // Tried again after the next change.
        }
    }
}

}  // namespace

void applyWorkingSetChanges(MountedDrive& drive, ContentCache& cache, const std::vector<Change>& changes, bool whole) {
    std::vector<ReplicaEntry> updated;
    std::vector<fp::ItemIdentifier> deleted;
    std::set<fp::ItemIdentifier, std::less<>> reported;
    for (const Change& change : changes) {
        if (change.updated) {
            updated.push_back(replicaEntryOf(*change.updated));
            reported.insert(updated.back().identifier);
        } else {
            deleted.push_back(change.deleted);
        }
    }
    if (whole) {
        std::vector<fp::ItemIdentifier> known;
        const ReplicaTable table = drive.table();
        collectBelow(table, fp::rootContainer, known);
        for (const fp::ItemIdentifier& identifier : known) {
            if (!reported.contains(identifier)) deleted.push_back(identifier);
        }
    }
    if (updated.empty() && deleted.empty()) return;
    drive.apply(updated, deleted);
    if (!deleted.empty()) forgetContentsOfTheGone(drive, cache);
}

void applyFolderListing(MountedDrive& drive, ContentCache& cache, const fp::ItemIdentifier& folder,
                        const fp::ItemList& items) {
    std::vector<ReplicaEntry> updated;
    std::set<fp::ItemIdentifier, std::less<>> listed;
    for (const std::shared_ptr<const fp::Item>& item : items) {
        updated.push_back(replicaEntryOf(*item));
        listed.insert(updated.back().identifier);
    }
    std::vector<fp::ItemIdentifier> deleted;
    const ReplicaTable table = drive.table();
    for (const ReplicaEntry* child : table.children(folder)) {
        if (!listed.contains(child->identifier)) deleted.push_back(child->identifier);
    }
    drive.apply(updated, deleted);
    if (!deleted.empty()) forgetContentsOfTheGone(drive, cache);
}

}  // namespace orvel::host
