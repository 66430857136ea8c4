#include "core/index/index_store.h"

#include <system_error>

namespace orvel {

IndexStore::IndexStore(std::filesystem::path file, DriveAPI api)
    : file_(std::move(file)), api_(std::move(api)), index_(std::make_shared<ItemIndex>(ItemIndex::load(file_))) {}

std::shared_ptr<const ItemIndex> IndexStore::snapshot() const {
    std::lock_guard lock(mutex_);
    return index_;
}

SyncAnchor IndexStore::cursor() const { return snapshot()->cursor; }

std::optional<DriveItem> IndexStore::item(std::string_view id) const { return snapshot()->item(id); }

void IndexStore::catchUp(Space space) {
    std::int64_t from = cursor()[space];
    for (;;) {
        const SyncPage page = fetchAndApply(space, from);
        // A page that says "more" without moving forward would be asked for forever.
        if (!page.more || page.cursor <= from) return;
        // The page's cursor, not the index's: when the index was behind and did
        // not advance, the feed must still move on.
        from = page.cursor;
    }
}

void IndexStore::catchUpAll() {
    catchUp(Space::personal);
    catchUp(Space::shared);
}

SyncPage IndexStore::page(Space space, std::int64_t from) { return fetchAndApply(space, from); }

SyncPage IndexStore::fetchAndApply(Space space, std::int64_t from) {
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

    std::lock_guard lock(mutex_);
    if (auto kept = recentDeletions_.withoutDeleted(space, page)) page = std::move(*kept);
    recentDeletions_.record(space, page);
    writableIndex().apply(page, space, from);
    save();
    return page;
}

void IndexStore::upsert(DriveItem item) {
    std::lock_guard lock(mutex_);
    writableIndex().upsert(std::move(item));
    save();
}

void IndexStore::remove(std::string_view id) {
    std::lock_guard lock(mutex_);
    writableIndex().remove(id);
    save();
}

void IndexStore::reset() {
    std::lock_guard lock(mutex_);
    index_ = std::make_shared<ItemIndex>();
    std::error_code ignored;
    std::filesystem::remove(file_, ignored);
}

ItemIndex& IndexStore::writableIndex() {
    if (index_.use_count() > 1) {
        index_ = std::make_shared<ItemIndex>(*index_);
    } else {
        // No snapshot is out, and none can be taken without the lock. Taking
        // a reference is an acquiring update of the count that the last
        // snapshot holder released, so that holder's reads end before our
        // writes (a plain fence would do too, but race checkers do not see fences).
        [[maybe_unused]] std::shared_ptr<ItemIndex> synchronise = index_;
    }
    return *index_;
}

void IndexStore::save() const noexcept {
    try {
        index_->save(file_);
    } catch (...) {
        // The in-memory index stays as it is; the next change writes the file again.
    }
}

}  // namespace orvel
