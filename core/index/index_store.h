#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "common/concurrency/wait_clock.h"
#include "core/api/drive_api.h"
#include "core/index/index_file.h"
#include "core/index/item_index.h"
#include "core/index/recent_deletions.h"

namespace orvel {

// The extension's single owner of the item index and its file. It folds
// change-feed pages and single items into the index and writes the file after
// every change (a failed write is ignored: the next change writes again); a
// catch-up writes it at most once a second and after its last page. Safe to
// call from any thread: every change of the index happens under one lock,
// which is never held across a change-feed request, a file write or a copy of
// the whole index, so catch-ups, pages, single-item changes and readers
// interleave without waiting for each other.
class IndexStore {
public:
    // Loads the index from `file`; a missing or unusable file gives an empty
    // index. `clock` paces the saves of a catch-up.
    IndexStore(std::filesystem::path file, DriveAPI api, std::shared_ptr<const WaitClock> clock = WaitClock::system());
    IndexStore(std::shared_ptr<const IndexFile> file, DriveAPI api,
               std::shared_ptr<const WaitClock> clock = WaitClock::system());

    // The current index, shared rather than copied; a later change of the
    // store never alters a snapshot already handed out.
    [[nodiscard]] std::shared_ptr<const ItemIndex> snapshot() const;
    [[nodiscard]] SyncAnchor cursor() const;
    // The item with this id, trashed or not.
    [[nodiscard]] std::optional<DriveItem> item(std::string_view id) const;

    // Pulls the change feed of one space until it says no more (or stops
    // advancing). The file is written at most once a second meanwhile and
    // always before it returns or throws. A request failure ends it with the
    // drive API's error; pages applied before stay applied and saved.
    void catchUp(Space space);
    // The personal space, then the shared one; a failure of the first skips the second.
    void catchUpAll();
    // Exactly one change-feed page of `space` from `from`, applied and saved;
    // returns the page as applied. A failed request changes nothing.
    SyncPage page(Space space, std::int64_t from);

    // Stores one item unless the stored one has a higher version, then saves.
    void upsert(DriveItem item);
    // The same for each of `items` in order, saved once.
    void upsert(std::vector<DriveItem> items);
    // Drops one item, then saves.
    void remove(std::string_view id);
    // Drops each of `ids`, saved once.
    void remove(const std::vector<std::string>& ids);
    // Empties the index and deletes the file; nothing is written until the next change.
    void reset();

private:
    enum class PageItems { returned, movedIntoIndex };
    // One request outside the lock, its page applied under it (not saved). A
    // page that changes nothing (an idle feed) is not a change to save.
    // Returns the page as applied; without its items when they were moved
    // into the index.
    SyncPage fetchAndApply(Space space, std::int64_t from, PageItems items);
    // Runs `apply` on the index under the lock and counts the change. `added`
    // is how many items it may add. When a snapshot is out or the index has no
    // room left, the index is copied (with room) outside the lock first.
    template <typename Apply>
    void change(std::size_t added, Apply&& apply);
    // Brings the file up to the latest change: writes the current index, or
    // deletes the file when the latest change was a reset. Waits for a write
    // in progress; does nothing when the file already holds the latest change.
    void saveLatest() noexcept;

    const std::shared_ptr<const IndexFile> file_;
    const DriveAPI api_;
    const std::shared_ptr<const WaitClock> clock_;

    mutable std::mutex mutex_;
    std::shared_ptr<ItemIndex> index_;
    std::uint64_t changes_ = 0;    // every change counted, resets included
    std::uint64_t lastReset_ = 0;  // the count at the latest reset; 0: none
    RecentDeletions recentDeletions_;

    // One writer at a time; taken before `mutex_`, never while holding it.
    std::mutex writeMutex_;
    std::uint64_t saved_ = 0;  // the change the file holds, under `writeMutex_`
};

}  // namespace orvel
