#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "core/api/drive_api.h"
#include "core/index/item_index.h"
#include "core/index/recent_deletions.h"

namespace orvel {

// The extension's single owner of the item index and its file. It folds
// change-feed pages and single items into the index and writes the file
// after every change (a failed write is ignored: the next change writes
// again). Safe to call from any thread: every change of the index happens
// under one lock, which is never held across a change-feed request, so
// catch-ups, pages and single-item changes interleave safely.
class IndexStore {
public:
    // Loads the index from `file`; a missing or unusable file gives an empty index.
    IndexStore(std::filesystem::path file, DriveAPI api);

    // The current index, shared rather than copied; a later change of the
    // store never alters a snapshot already handed out.
    std::shared_ptr<const ItemIndex> snapshot() const;
    SyncAnchor cursor() const;
    // The item with this id, trashed or not.
    std::optional<DriveItem> item(std::string_view id) const;

    // Pulls the change feed of one space until it says no more (or stops
    // advancing). A request failure ends it with the drive API's error;
    // pages applied before stay applied and saved.
    void catchUp(Space space);
    // The personal space, then the shared one; a failure of the first skips the second.
    void catchUpAll();
    // Exactly one change-feed page of `space` from `from`, applied and saved;
    // returns the page as applied. A failed request changes nothing.
    SyncPage page(Space space, std::int64_t from);

    // Stores one item unless the stored one has a higher version, then saves.
    void upsert(DriveItem item);
    // Drops one item, then saves.
    void remove(std::string_view id);
    // Empties the index and deletes the file; nothing is written until the next change.
    void reset();

private:
    // One request outside the lock, its page applied and saved under it.
    SyncPage fetchAndApply(Space space, std::int64_t from);
    // The index, copied first when a snapshot of it is out. Requires the lock.
    ItemIndex& writableIndex();
    // Requires the lock.
    void save() const noexcept;

    const std::filesystem::path file_;
    const DriveAPI api_;

    mutable std::mutex mutex_;
    std::shared_ptr<ItemIndex> index_;
    RecentDeletions recentDeletions_;
};

}  // namespace orvel
