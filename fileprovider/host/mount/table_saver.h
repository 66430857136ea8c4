#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "fileprovider/host/mount/mounted_drive.h"
#include "fileprovider/host/stored_anchor.h"
#include "platform/fileprovider/domain_manager.h"

namespace orvel::host {

// Stores the mount's table, the path map (for userVisibleURL) and the
// working set's anchor the table has reached. The table always goes first,
// and the extension's index is brought up to date before the anchor: a crash
// in between leaves an older anchor beside a newer table and index, whose
// changes are then asked for again and taken once more, never a newer anchor
// beside a table or an index that lacks its changes. Stores are paced by
// their cost (see nextSaveAfter). Nothing is stored once the domain is no
// longer registered (its files were removed with it). Not thread-safe: one
// thread stores.
class TableSaver {
public:
    // The anchor every change of the table reaches, read before the table is copied.
    using ReachedAnchor = std::function<std::optional<fp::SyncAnchorData>()>;

    // Writes the extension's index file up to its latest change.
    using FlushIndex = std::function<void()>;

    TableSaver(const MountedDrive& drive, const fp::DomainManager& manager, std::filesystem::path tableFile,
               StoredAnchor anchor, ReachedAnchor reached, FlushIndex flushIndex);

    // Stores when the table or the anchor moved since the last store and the
    // pacing allows. A failure is kept for the next call: returns whether all
    // is stored.
    bool saveIfDue(std::chrono::steady_clock::time_point now);
    // Stores now when anything moved (at the end, whatever the pacing).
    bool saveIfMoved();
    // Stores now. Throws fp::Error.
    void save();

private:
    const MountedDrive& drive_;
    const fp::DomainManager& manager_;
    std::filesystem::path tableFile_;
    StoredAnchor anchor_;
    ReachedAnchor reached_;
    FlushIndex flushIndex_;
    std::optional<std::chrono::steady_clock::time_point> nextSave_;
    std::optional<std::uint64_t> savedGeneration_;
    std::optional<fp::SyncAnchorData> savedAnchor_;
};

}  // namespace orvel::host
