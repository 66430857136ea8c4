#include "core/index/index_store.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace orvel {
namespace {

// A first catch-up of a large drive brings hundreds of pages; writing the
// whole, growing file after each would write gigabytes. The cursor is saved
// with the items, so a crash between two saves only repeats pages.
constexpr std::chrono::seconds catchUpSaveInterval{1};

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
      index_(std::make_shared<ItemIndex>(file_->load())) {}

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
    std::int64_t from = cursor()[space];
    auto lastSave = clock_->now();
    try {
        for (;;) {
            const SyncPage page = fetchAndApply(space, from, PageItems::movedIntoIndex);
            // A page that says "more" without moving forward would be asked for forever.
            if (!page.more || page.cursor <= from) break;
            // The page's cursor, not the index's: when the index was behind and did
            // not advance, the feed must still move on.
            from = page.cursor;
            if (clock_->now() - lastSave >= catchUpSaveInterval) {
                saveLatest();
                lastSave = clock_->now();
            }
        }
    } catch (...) {
        // Pages applied before the failure are kept on disk too.
        saveLatest();
        throw;
    }
    saveLatest();
}

void IndexStore::catchUpAll() {
    catchUp(Space::personal);
    catchUp(Space::shared);
}

SyncPage IndexStore::page(Space space, std::int64_t from) {
    SyncPage page = fetchAndApply(space, from, PageItems::returned);
    saveLatest();
    return page;
}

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
    saveLatest();
}

void IndexStore::upsert(std::vector<DriveItem> items) {
    change(items.size(), [&](ItemIndex& index) {
        for (DriveItem& item : items) index.upsert(std::move(item));
    });
    saveLatest();
}

void IndexStore::remove(std::string_view id) {
    change(0, [&](ItemIndex& index) { index.remove(id); });
    saveLatest();
}

void IndexStore::remove(const std::vector<std::string>& ids) {
    change(0, [&](ItemIndex& index) {
        for (const std::string& id : ids) index.remove(id);
    });
    saveLatest();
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

template <typename Apply>
void IndexStore::change(std::size_t added, Apply&& apply) {
    for (;;) {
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
                return;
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
                return;  // `base`, perhaps the last holder of the old index, frees it after the lock
            }
        }
        // Another change came first; the unused copy is freed here, outside the lock.
    }
}

void IndexStore::saveLatest() noexcept {
    std::lock_guard writing(writeMutex_);
    std::shared_ptr<const ItemIndex> latest;
    std::uint64_t latestChange = 0;
    {
        std::lock_guard lock(mutex_);
        latestChange = changes_;
        if (latestChange <= saved_) return;
        // After a reset, no file is the latest state, until the next change.
        if (latestChange != lastReset_) latest = index_;
    }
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
}

}  // namespace orvel
