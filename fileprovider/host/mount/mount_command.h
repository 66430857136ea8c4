#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>

#include "fileprovider/host/mount/content_cache.h"
#include "platform/fileprovider/domain_manager.h"
#include "platform/fileprovider/replicated_extension.h"

namespace orvel::host {

struct MountOptions {
    // What the downloaded contents may take on disk (mount --cache-size).
    std::uint64_t cacheCapacity = ContentCache::defaultCapacity;
    // Writes the extension's index file up to its latest change, before an
    // anchor of the working set is stored (see TableSaver).
    std::function<void()> flushIndex;
};

// `mount DIR`: shows the domain at `folder` until the process is stopped or
// the domain is removed (then it unmounts and returns). The caller holds the
// domain's mount lock and index lock (see MountLock and IndexWriterLock) from
// before the extension opened the index. Unmounts a dead mount of ours left
// at `folder` first; refuses private folders that are not (see
// requirePrivateFolders). Fills
// the replica table (kept in <domain folder>/host/mount/) from the root's
// listing and the working set's changes since the last run, records the
// mount point and path map for userVisibleURL, then serves the mount (see
// serveMount), printing {"mounted": absolute path} on `out` once the folder
// shows the drive. Meanwhile the table follows the domain's signals, a poll
// every minute and the folders opened, and is stored when it changes;
// progress.json follows the running transfers. Changes through the mount go
// to the extension (see MountedDrive); edits a previous run left unsent are
// sent first.
void runMount(fp::ReplicatedExtension& extension, const fp::DomainManager& manager, const std::filesystem::path& folder,
              std::ostream& out, const MountOptions& options = {});

}  // namespace orvel::host
