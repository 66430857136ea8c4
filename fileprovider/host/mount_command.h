#pragma once

#include <filesystem>
#include <ostream>

#include "platform/fileprovider/domain_manager.h"
#include "platform/fileprovider/replicated_extension.h"

namespace orvel::host {

// `mount DIR`: shows the domain at `folder` until the process is stopped.
// Fills the replica table (kept in <domain folder>/host/mount/) from the
// root's listing and the working set's changes since the last run, records
// the mount point and path map for userVisibleURL, then serves the mount
// (see serveMount), printing {"mounted": absolute path} on `out` once the
// folder shows the drive. Changes through the mount go to the extension (see
// MountedDrive); edits a previous run left unsent are sent first. Refreshing
// on the domain's signals and every minute, and the lock that keeps one mount
// per domain, come later.
void runMount(fp::ReplicatedExtension& extension, const fp::DomainManager& manager, const std::filesystem::path& folder,
              std::ostream& out);

}  // namespace orvel::host
