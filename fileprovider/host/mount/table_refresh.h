#pragma once

#include <vector>

#include "fileprovider/host/host_observers.h"
#include "fileprovider/host/mount/mounted_drive.h"
#include "platform/fileprovider/enumeration.h"

namespace orvel::host {

// Takes the working set's reported changes into the drive. When they are
// `whole` (the entire working set, after the anchor was lost or expired),
// every item the table holds that they leave out is gone and dropped.
void applyWorkingSetChanges(ServiceRead& read, const std::vector<Change>& changes, bool whole);

// Takes a folder's listing into the drive: its items as reported, and the
// folder's children the listing leaves out dropped.
void applyFolderListing(ServiceRead& read, const fp::ItemIdentifier& folder, const fp::ItemList& items);

}  // namespace orvel::host
