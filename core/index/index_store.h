#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string_view>
#include <thread>
#include <vector>

#include "common/concurrency/wait_clock.h"
#include "core/api/drive_api.h"
#include "core/index/index_file.h"
#include "core/index/item_index.h"
#include "core/index/recent_deletions.h"

namespace orvel {

// The extension's single owner of the item index and its file. It folds
// change-feed pages and single items into the index and keeps the file up to
// date by itself.
//
// Saving: each save writes the whole index, so its cost grows with the
// drive, while changes come in streams (uploads, folder listings, catch-up
// pages). Saves are therefore paced by their own cost: after a save that took
// d, the next one starts no sooner than max(1 s, 9 d) after it ended. Saves
// thus take at most a tenth of the time, and come at most once a second. A
// change is saved at once when that pause is over, otherwise as soon as it
// ends, by the store's own saver thread, whether or not another call comes.
// `flush()` saves at once, and destroying the store saves whatever is
// unsaved. A failed write is ignored: the in-memory index stays, and the
// next change (or flush) writes again. Each save writes items and cursors of
// one moment together, atomically, so the file's cursor is never ahead of its
// items: a crash loses at most changes not yet saved, and the next catch-up
// fetches them again.
//
// Safe to call from any thread: every change of the index happens under one
// lock, which is never held across a change-feed request, a file write or a
// copy of the whole index, so catch-ups, pages, single-item changes, saves
// and readers interleave without waiting for each other.
class IndexStore {
public:
    // Loads the index from `file`; a missing or unusable file gives an empty
    // index. `clock` times the saves and their pauses.
    IndexStore(std::filesystem::path file, DriveAPI api, std::shared_ptr<const WaitClock> clock = WaitClock::system());
    IndexStore(std::shared_ptr<const IndexFile> file, DriveAPI api,
               std::shared_ptr<const WaitClock> clock = WaitClock::system());
    // Saves whatever is unsaved.
    ~IndexStore();
    IndexStore(const IndexStore&) = delete;
    IndexStore& operator=(const IndexStore&) = delete;

    // The current index, shared rather than copied; a later change of the
    // store never alters a snapshot already handed out.
    [[nodiscard]] std::shared_ptr<const ItemIndex> snapshot() const;
    [[nodiscard]] SyncAnchor cursor() const;
    // The item with this id, trashed or not.
    [[nodiscard]] std::optional<DriveItem> item(std::string_view id) const;

    // Pulls the change feed of one space until it says no more (or stops
    // advancing). A request failure ends it with the drive API's error; pages
    // applied before stay applied (and are saved as any change is).
    void catchUp(Space space);
    // The personal space, then the shared one; a failure of the first skips the second.
    void catchUpAll();
    // Exactly one change-feed page of `space` from `from`, applied; returns
    // the page as applied. A failed request changes nothing.
    SyncPage page(Space space, std::int64_t from);

    // Stores one item unless the stored one has a higher version (a change
    // to save even then).
    void upsert(DriveItem item);
    // The same for each of `items` in order, as one change.
    void upsert(std::vector<DriveItem> items);
    void remove(std::string_view id);
    // Drops each of `ids`, as one change.
    void remove(const std::vector<std::string>& ids);
    // Empties the index and deletes the file before it returns; nothing is
    // written until the next change.
    void reset();

    // Saves now when anything is unsaved, after a save in progress: when it
    // returns, the file holds every change made before the call (unless the
    // write failed). A host that stores an anchor of its own calls this
    // first, so that the file is never behind that anchor.
    void flush() noexcept;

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
    // deletes the file when the latest change was a reset. Waits for a save
    // in progress; does nothing when the file already holds the latest change.
    void saveLatest() noexcept;
    // The saver thread: saves each change once the pause after the last save
    // is over, until `stop` is requested.
    void saveWhenDue(std::stop_token stop);

    const std::shared_ptr<const IndexFile> file_;
    const DriveAPI api_;
    const std::shared_ptr<const WaitClock> clock_;

    mutable std::mutex mutex_;
    std::shared_ptr<ItemIndex> index_;  // under `mutex_`
    std::uint64_t changes_ = 0;         // under `mutex_`: every change counted, resets included
    std::uint64_t lastReset_ = 0;       // under `mutex_`: the count at the latest reset; 0: none
    RecentDeletions recentDeletions_;   // under `mutex_`
    std::uint64_t attempted_ = 0;       // under `mutex_`: the latest change a save has tried to store
    // Under `mutex_`: when the pause after the last save ends; the first change is saved at once.
    WaitClock::TimePoint nextSaveAt_ = WaitClock::TimePoint::min();
    std::condition_variable_any changed_;  // with `mutex_`: wakes the saver for a change

    // One writer at a time; taken before `mutex_`, never while holding it.
    std::mutex writeMutex_;
    std::uint64_t saved_ = 0;  // under `writeMutex_`: the change the file holds

    // Last: started once everything it uses is ready, stopped first.
    std::jthread saver_;
};

}  // namespace orvel
