/*
 * A hash table from item ids to items. entries_ is a dense vector of entries, and slots_ is a
 * power-of-two array of (hash, position) pairs searched by linear probing. The slots are kept at
 * most half full, so every probe meets an empty slot. Ids are compared only when the 32-bit hashes
 * match. assign overwrites an existing id or appends a new one. erase shifts later probe members
 * back into the freed slot and fills the hole in entries_ with the last entry, keeping positions
 * dense and below the emptySlot marker.
 */
#include "core/index/item_table.h"

#include <bit>
#include <functional>
#include <stdexcept>

namespace orvel {

std::uint32_t ItemTable::hashOf(std::string_view id) noexcept {
    const std::size_t full = std::hash<std::string_view>{}(id);
    // Folds the full hash into the 32 bits a slot stores, by XOR of its two halves.
    return static_cast<std::uint32_t>(full ^ (full >> 32));
}

ItemTable::ItemTable(Entries entries) : entries_(std::move(entries)) {
    if (entries_.size() >= emptySlot) throw std::length_error("too many items");
    if (indexAllEntries()) return;
    // Repeated ids (only in a file written by hand): one by one, the last one counts.
    Entries repeated;
    repeated.swap(entries_);
    // The failed indexing left no slots, so this sizes them anew. assign then stores a repeated
    // id's later entry in its first one's position.
    reserve(repeated.size());
    for (Entry& entry : repeated) assign(std::move(entry));
}

ItemTable::ItemTable(const ItemTable& other, std::size_t capacity) : slots_(other.slots_) {
    entries_.reserve(std::max(capacity, other.size()));
    entries_.insert(entries_.end(), other.entries_.begin(), other.entries_.end());
    // The room is touched once here, so that filling it later takes no page
    // faults: the index store fills it under its lock.
    entries_.resize(entries_.capacity(), Entry(DriveItem{}));
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(other.size()), entries_.end());
    // 1000 items get 2048 slots, so assign does not grow the slots until more than 1000 entries
    // are stored.
    if (capacity * 2 > slots_.size()) rebuildSlots(std::bit_ceil(capacity * 2));
}

bool ItemTable::indexAllEntries() {
    // At least 16 slots and at least twice the entries: 100 entries take bit_ceil(200) = 256.
    slots_.assign(std::bit_ceil(std::max<std::size_t>(16, entries_.size() * 2)), Slot{});
    std::vector<std::uint32_t> hashes;
    hashes.reserve(entries_.size());
    for (const Entry& entry : entries_) hashes.push_back(hashOf(entry.id()));

    // The slots are visited in random order; fetching them a few entries
    // ahead overlaps the cache misses.
    constexpr std::size_t ahead = 16;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t position = 0; position < entries_.size(); ++position) {
        if (position + ahead < hashes.size()) __builtin_prefetch(&slots_[hashes[position + ahead] & mask]);
        const std::uint32_t hash = hashes[position];
        std::size_t i = hash & mask;
        for (; slots_[i].position != emptySlot; i = (i + 1) & mask) {
            if (slots_[i].hash == hash && entries_[slots_[i].position].id() == entries_[position].id()) {
                slots_.clear();
                return false;
            }
        }
        slots_[i] = Slot{hash, static_cast<std::uint32_t>(position)};
    }
    return true;
}

void ItemTable::reserve(std::size_t count) {
    entries_.reserve(count);
    if (count * 2 > slots_.size()) rebuildSlots(std::bit_ceil(count * 2));
}

void ItemTable::rebuildSlots(std::size_t capacity) {
    // Masks assume a power-of-two size. Slots are reinserted by stored hash alone, since their ids
    // are already distinct.
    std::vector<Slot> old(std::max<std::size_t>(capacity, 16));
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.position == emptySlot) continue;
        std::size_t i = slot.hash & mask;
        while (slots_[i].position != emptySlot) i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

std::size_t ItemTable::slotOf(std::string_view id, std::uint32_t hash) const noexcept {
    const std::size_t mask = slots_.size() - 1;
    // Ends at the slot holding id, or at the empty slot where it would go.
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.position == emptySlot || (slot.hash == hash && entries_[slot.position].id() == id)) return i;
    }
}

std::size_t ItemTable::slotOfPosition(std::uint32_t position) const noexcept {
    const std::size_t mask = slots_.size() - 1;
    // Finds the slot pointing at this position, so a moved entry can be repointed.
    for (std::size_t i = hashOf(entries_[position].id()) & mask;; i = (i + 1) & mask) {
        if (slots_[i].position == position) return i;
    }
}

const DriveItem* ItemTable::find(std::string_view id) const noexcept {
    // Returns before probing, so an empty table needs no slots.
    if (entries_.empty()) return nullptr;
    const Slot& slot = slots_[slotOf(id, hashOf(id))];
    return slot.position == emptySlot ? nullptr : &entries_[slot.position].item();
}

const DriveItem& ItemTable::at(std::string_view id) const {
    if (const DriveItem* item = find(id)) return *item;
    throw std::out_of_range("no item with this id");
}

void ItemTable::assign(std::string_view id, DriveItem item) { assign(Entry(id, std::move(item))); }

void ItemTable::assign(DriveItem item) { assign(Entry(std::move(item))); }

void ItemTable::assign(Entry entry) {
    // Checked before knowing whether the id is new: 8 entries in 16 slots grow to 32 on the next
    // assign. A table with no slots gets 16.
    if ((entries_.size() + 1) * 2 > slots_.size()) rebuildSlots(slots_.size() * 2);
    const std::uint32_t hash = hashOf(entry.id());
    Slot& slot = slots_[slotOf(entry.id(), hash)];
    if (slot.position != emptySlot) {
        // An existing id keeps its position; only the entry changes.
        entries_[slot.position] = std::move(entry);
        return;
    }
    if (entries_.size() >= emptySlot - 1) throw std::length_error("too many items");
    entries_.push_back(std::move(entry));
    slot = Slot{hash, static_cast<std::uint32_t>(entries_.size() - 1)};
}

// Linear probing without tombstones: later members of the probe run move back
// into the gap when their home slot allows it.
void ItemTable::removeSlot(std::size_t gap) noexcept {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = (gap + 1) & mask; slots_[i].position != emptySlot; i = (i + 1) & mask) {
        const std::size_t home = slots_[i].hash & mask;
        // Movable when its home does not lie cyclically in (gap, i].
        const bool homeAfterGap = gap <= i ? (gap < home && home <= i) : (gap < home || home <= i);
        if (!homeAfterGap) {
            slots_[gap] = slots_[i];
            gap = i;
        }
    }
    slots_[gap] = Slot{};
}

bool ItemTable::erase(std::string_view id) {
    if (entries_.empty()) return false;
    const std::size_t slot = slotOf(id, hashOf(id));
    const std::uint32_t position = slots_[slot].position;
    if (position == emptySlot) return false;
    removeSlot(slot);

    const auto last = static_cast<std::uint32_t>(entries_.size() - 1);
    if (position != last) {
        // Repointed before the move, while entries_[last] still holds the id that slotOfPosition
        // hashes.
        slots_[slotOfPosition(last)].position = position;
        entries_[position] = std::move(entries_[last]);
    }
    entries_.pop_back();
    return true;
}

bool ItemTable::operator==(const ItemTable& other) const {
    // Independent of order; it relies on each table holding every id once.
    if (size() != other.size()) return false;
    for (const Entry& entry : entries_) {
        const DriveItem* match = other.find(entry.id());
        if (match == nullptr || !(*match == entry.item())) return false;
    }
    return true;
}

}  // namespace orvel
