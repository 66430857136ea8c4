/*
 * Queries and updates of the index's items and cursor. Single lookups go through the table's hash
 * lookup, while liveItems, children and sibling scan every entry. A page is applied as items, then
 * deletions, then the cursor. movesCursor decides both whether apply advances a space's cursor and
 * whether isChangedBy reports a change.
 */
#include "core/index/item_index.h"

#include "common/text/unicode.h"

namespace orvel {
namespace {

// A space folder's children are live items of that space with no parent id. A folder's children
// are live items whose parent id is its id.
bool isChild(const DriveItem& item, const ItemRef& parent) {
    if (item.isTrashed()) return false;
    if (const std::string* id = parent.itemID()) return item.parentId == *id;
    return !item.parentId && item.space == parent.spaceFolder();
}

// Behind `from`, the feed between the stored cursor and `from` is unseen.
bool movesCursor(const SyncAnchor& cursor, const SyncPage& page, Space space, std::int64_t from) {
    // Stored 40 with a page from 40 carrying cursor 55 moves it to 55. Stored 30 with a page from
    // 40 stays at 30, since 30 to 40 was never seen. A page cursor at or below the stored one
    // never moves it back.
    return cursor[space] >= from && page.cursor > cursor[space];
}

// What follows the items of a page: its deletions, then the cursor.
void applyAfterItems(ItemIndex& index, const SyncPage& page, Space space, std::int64_t from) {
    // Deletions come after the items, so an id that one page both sends and deletes ends up
    // removed.
    for (const std::string& id : page.deleted) index.remove(id);
    if (movesCursor(index.cursor, page, space, from)) index.cursor = index.cursor.advanced(space, page.cursor);
}

}  // namespace

std::vector<DriveItem> ItemIndex::liveItems() const {
    std::vector<DriveItem> live;
    live.reserve(items.size());
    for (const auto& entry : items) {
        if (!entry.item().isTrashed()) live.push_back(entry.item());
    }
    return live;
}

std::optional<DriveItem> ItemIndex::item(std::string_view id) const {
    if (const DriveItem* found = items.find(id)) return *found;
    return std::nullopt;
}

std::vector<DriveItem> ItemIndex::children(const ItemRef& of) const {
    std::vector<DriveItem> result;
    for (const auto& entry : items) {
        if (isChild(entry.item(), of)) result.push_back(entry.item());
    }
    return result;
}

std::optional<DriveItem> ItemIndex::sibling(std::string_view name, const ItemRef& in) const {
    for (const auto& entry : items) {
        const DriveItem& item = entry.item();
        if (isChild(item, in) && unicode::canonicallyEqual(item.name, name)) return item;
    }
    return std::nullopt;
}

std::optional<ServerPlace> ItemIndex::place(const ItemRef& ref) const {
    if (auto space = ref.spaceFolder()) return ServerPlace{*space, std::nullopt};
    const DriveItem* folder = items.find(*ref.itemID());
    if (folder == nullptr || folder->kind != ItemKind::folder || folder->isTrashed()) return std::nullopt;
    return ServerPlace{folder->space, folder->id};
}

void ItemIndex::apply(const SyncPage& page, Space space, std::int64_t from) {
    for (const DriveItem& item : page.items) upsert(item);
    applyAfterItems(*this, page, space, from);
}

void ItemIndex::apply(SyncPage&& page, Space space, std::int64_t from) {
    for (DriveItem& item : page.items) upsert(std::move(item));
    applyAfterItems(*this, page, space, from);
}

bool ItemIndex::isChangedBy(const SyncPage& page, Space space, std::int64_t from) const {
    // Uses the same cursor test as apply, so a page reported unchanged would leave the index equal
    // after apply.
    return !page.items.empty() || !page.deleted.empty() || movesCursor(cursor, page, space, from);
}

void ItemIndex::upsert(DriveItem item) {
    const DriveItem* stored = items.find(item.id);
    // An equal version replaces the stored item.
    if (stored == nullptr || stored->version <= item.version) items.assign(std::move(item));
}

void ItemIndex::remove(std::string_view id) { items.erase(id); }

}  // namespace orvel
