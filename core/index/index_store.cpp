#include "core/index/index_store.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "common/concurrency/cancellation.h"
#include "common/concurrency/signal_free_thread.h"
#include "common/time/save_pause.h"

namespace orvel {
namespace {

// Half again the size, so that growing a large index takes few copies.
std::size_t roomFor(const ItemIndex& index, std::size_t added) {
    const std::size_t needed = index.items.size() + added;
    const std::size_t capacity = index.items.capacity();
    return capacity >= needed ? capacity : needed + std::max<std::size_t>(needed / 2, 64);
}

}  // namespace

IndexStore::IndexStore(std::filesystem::path file, DriveAPI api, std::shared_ptr<const WaitClock> clock)
    : IndexStore(std::make_shared<const IndexFile>(std::move(file)), std::move(api), std::move(clock)) {}

IndexStore::IndexStore(std::shared_ptr<const IndexFile> file, DriveAPI api, std::shared_ptr<const WaitClock> clock)
    : file_(std::move(file)), api_(std::move(api)), clock_(std::move(clock)),
      index_(std::make_shared<ItemIndex>(file_->load())),
      saver_(startSignalFreeThread([this](std::stop_token stop) { saveWhenDue(std::move(stop)); })) {}

IndexStore::~IndexStore() {
    saver_.request_stop();
    saver_.join();
    saveLatest();
}

std::shared_ptr<const ItemIndex> IndexStore::snapshot() const {
    std::lock_guard lock(mutex_);
    return index_;
}

SyncAnchor IndexStore::cursor() const {
    std::lock_guard lock(mutex_);
    return index_->cursor;
}

// A lookup under the lock rather than through a snapshot: a snapshot's holder
// may end up freeing a whole replaced index.
std::optional<DriveItem> IndexStore::item(std::string_view id) const {
    std::lock_guard lock(mutex_);
    return index_->item(id);
}

void IndexStore::catchUp(Space space) {
    for (std::int64_t from = cursor()[space];;) {
        const SyncPage page = fetchAndApply(space, from, PageItems::movedIntoIndex);
        // A page that says "more" without moving forward would be asked for forever.
        if (!page.more || page.cursor <= from) break;
        // The page's cursor, not the index's: when the index was behind and did
        // not advance, the feed must still move on.
        from = page.cursor;
    }
}

void IndexStore::catchUpAll() {
    catchUp(Space::personal);
    catchUp(Space::shared);
}

SyncPage IndexStore::page(Space space, std::int64_t from) { return fetchAndApply(space, from, PageItems::returned); }

SyncPage IndexStore::fetchAndApply(Space space, std::int64_t from, PageItems items) {
    // While this request is out, deletions applied by others are remembered
    // so that its possibly older page cannot bring deleted items back.
    class InFlight {
    public:
        explicit InFlight(IndexStore& store) : store_(store) {
            std::lock_guard lock(store_.mutex_);
            ticket_ = store_.recentDeletions_.requestStarted();
        }
        ~InFlight() {
            std::lock_guard lock(store_.mutex_);
            store_.recentDeletions_.requestEnded(ticket_);
        }
        InFlight(const InFlight&) = delete;
        InFlight& operator=(const InFlight&) = delete;

    private:
        IndexStore& store_;
        RecentDeletions::Ticket ticket_ = 0;
    } inFlight(*this);

    SyncPage page = api_.sync(space, from);
    {
        // An idle feed answers every pass with an empty page; rewriting a large
        // index file for it would cost far more than the request.
        std::lock_guard lock(mutex_);
        if (!index_->isChangedBy(page, space, from)) return page;
    }
    change(page.items.size(), [&](ItemIndex& index) {
        if (auto kept = recentDeletions_.withoutDeleted(space, page)) page = std::move(*kept);
        recentDeletions_.record(space, page);
        // Moving spares a copy of every item under the lock.
        if (items == PageItems::returned) {
            index.apply(page, space, from);
        } else {
            index.apply(std::move(page), space, from);
        }
    });
    if (items == PageItems::movedIntoIndex) page.items.clear();
    return page;
}

void IndexStore::upsert(DriveItem item) {
    change(1, [&](ItemIndex& index) { index.upsert(std::move(item)); });
}

void IndexStore::upsert(std::vector<DriveItem> items) {
    change(items.size(), [&](ItemIndex& index) {
        for (DriveItem& item : items) index.upsert(std::move(item));
    });
}

void IndexStore::remove(std::string_view id) {
    change(0, [&](ItemIndex& index) { index.remove(id); });
}

void IndexStore::remove(const std::vector<std::string>& ids) {
    change(0, [&](ItemIndex& index) {
        for (const std::string& id : ids) index.remove(id);
    });
}

void IndexStore::reset() {
    auto empty = std::make_shared<ItemIndex>();
    {
        std::lock_guard lock(mutex_);
        index_.swap(empty);
        lastReset_ = ++changes_;
    }
    // The replaced index (now in `empty`) is freed outside the lock.
    empty.reset();
    saveLatest();
}

void IndexStore::flush() noexcept { saveLatest(); }

template <typename Apply>
void IndexStore::change(std::size_t added, Apply&& apply) {
    for (bool applied = false; !applied;) {
        std::shared_ptr<const ItemIndex> base;
        {
            std::lock_guard lock(mutex_);
            if (index_.use_count() == 1 && index_->items.size() + added <= index_->items.capacity()) {
                // No snapshot is out, and none can be taken without the lock.
                // Taking a reference is an acquiring update of the count that
                // the last snapshot holder released, so that holder's reads end
                // before our writes (a plain fence would do too, but race
                // checkers do not see fences).
                [[maybe_unused]] std::shared_ptr<ItemIndex> synchronise = index_;
                ++changes_;
                apply(*index_);
                applied = true;
                continue;
            }
            base = index_;
        }
        // Copying (or growing) a large index takes milliseconds: never under the lock.
        auto copy = std::make_shared<ItemIndex>();
        copy->items = ItemTable(base->items, roomFor(*base, added));
        copy->cursor = base->cursor;
        copy->format = base->format;
        {
            std::lock_guard lock(mutex_);
            if (index_ == base) {
                index_ = std::move(copy);
                ++changes_;
                apply(*index_);
                applied = true;
            }
        }
        // `base`, perhaps the last holder of the old index, frees it here,
        // outside the lock; so does an unused copy when another change came first.
    }
    changed_.notify_one();
}

void IndexStore::saveLatest() noexcept {
    std::lock_guard writing(writeMutex_);
    std::shared_ptr<const ItemIndex> latest;
    std::uint64_t latestChange = 0;
    {
        std::lock_guard lock(mutex_);
        latestChange = changes_;
        if (latestChange <= saved_) return;
        attempted_ = latestChange;
        // After a reset, no file is the latest state, until the next change.
        if (latestChange != lastReset_) latest = index_;
    }
    const WaitClock::TimePoint start = clock_->now();
    try {
        if (latest) {
            file_->write(*latest);
        } else {
            file_->remove();
        }
        saved_ = latestChange;
    } catch (...) {
        // The in-memory index stays as it is; the next change writes the file again.
    }
    const WaitClock::TimePoint end = clock_->now();
    std::lock_guard lock(mutex_);
    // A first catch-up of a large drive brings hundreds of pages, a burst of
    // uploads one change per file: writing the whole, growing file after each
    // would write gigabytes.
    nextSaveAt_ = nextSaveAfter(start, end);
}

void IndexStore::saveWhenDue(std::stop_token stop) {
    // The clock's pause ends early, with Cancelled, when the store stops.
    const CancellationScope scope(stop);
    for (;;) {
        WaitClock::TimePoint due;
        {
            std::unique_lock lock(mutex_);
            if (!changed_.wait(lock, stop, [this] { return changes_ > attempted_; })) return;
            due = nextSaveAt_;
        }
        if (const WaitClock::TimePoint now = clock_->now(); now < due) {
            try {
                clock_->pause(due - now);
            } catch (const Cancelled&) {
                return;
            }
            // A flush meanwhile may have saved, and moved the pause.
            continue;
        }
        saveLatest();
    }
}

}  // namespace orvel
