#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/model/drive_item.h"

namespace orvel {

// Something that makes one item when called.
template <typename Make>
concept ItemMaker = std::is_invocable_r_v<DriveItem, Make>;

// The items of an index by id: a dense array of entries that queries walk
// front to back, plus an open-addressing table from id to position. Walking
// a node-based map of a hundred thousand items costs a cache miss per item;
// this walks memory in order. Removal moves the last entry into the gap, so
// the order of entries is not meaningful.
class ItemTable {
public:
    class Entry {
    public:
        Entry(std::string_view id, DriveItem item) : item_(std::move(item)) { keepID(id); }
        explicit Entry(DriveItem item) : item_(std::move(item)) {}
        // Builds the item in place from what `make` returns, sparing a move
        // of the whole item (loading moves a hundred thousand of them).
        template <ItemMaker Make>
        Entry(std::string_view id, Make&& make) : item_(std::forward<Make>(make)()) {
            keepID(id);
        }

        // The id the item is stored under: normally its own id.
        const std::string& id() const noexcept { return otherID_ ? *otherID_ : item_.id; }
        const DriveItem& item() const noexcept { return item_; }

        bool operator==(const Entry&) const = default;

    private:
        void keepID(std::string_view id) {
            if (id != item_.id) otherID_ = std::string(id);
        }

        DriveItem item_;
        // Only a file written by hand stores an item under another id; the
        // common case keeps no second copy of the id.
        std::optional<std::string> otherID_;
    };
    using Entries = std::vector<Entry>;
    using const_iterator = Entries::const_iterator;

    ItemTable() = default;
    // The table of these entries; of entries with the same id the last one counts.
    explicit ItemTable(Entries entries);
    // A copy of `other` with room for at least `capacity` items, so that its
    // later growth does not move every entry again. The room is made resident
    // here, so filling it takes no page faults either.
    ItemTable(const ItemTable& other, std::size_t capacity);

    std::size_t size() const noexcept { return entries_.size(); }
    bool empty() const noexcept { return entries_.empty(); }
    void reserve(std::size_t count);
    // How many items the table holds before one more moves its entries or
    // rebuilds its slots: up to this size, assigning costs no whole-table work.
    [[nodiscard]] std::size_t capacity() const noexcept { return std::min(entries_.capacity(), slots_.size() / 2); }

    const_iterator begin() const noexcept { return entries_.begin(); }
    const_iterator end() const noexcept { return entries_.end(); }

    // The item stored under `id`, or null.
    const DriveItem* find(std::string_view id) const noexcept;
    bool contains(std::string_view id) const noexcept { return find(id) != nullptr; }
    // The item stored under `id`; throws std::out_of_range when there is none.
    const DriveItem& at(std::string_view id) const;

    // Stores `item` under `id`, replacing what was there.
    void assign(std::string_view id, DriveItem item);
    // Stores `item` under its own id.
    void assign(DriveItem item);
    // Removes the item stored under `id`; false when there was none.
    bool erase(std::string_view id);

    // Same ids with equal items, whatever the order.
    bool operator==(const ItemTable& other) const;

private:
    static constexpr std::uint32_t emptySlot = UINT32_MAX;
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t position = emptySlot;
    };

    static std::uint32_t hashOf(std::string_view id) noexcept;
    // The slot holding `id`, or the empty slot where it would go.
    std::size_t slotOf(std::string_view id, std::uint32_t hash) const noexcept;
    // The slot that points at `position`.
    std::size_t slotOfPosition(std::uint32_t position) const noexcept;
    void removeSlot(std::size_t slot) noexcept;
    void rebuildSlots(std::size_t capacity);
    // Indexes every entry at once; false, with no slots, when two share an id.
    bool indexAllEntries();
    void assign(Entry entry);

    Entries entries_;
    std::vector<Slot> slots_;  // a power of two in size, at most half full
};

}  // namespace orvel
