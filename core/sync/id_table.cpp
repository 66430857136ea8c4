/*
 * Implements IDTable as linear probing over a power-of-two slot array that is kept at most half
 * full, so every probe run reaches a free slot. Lookups compare the stored hash before the id
 * text. A slot is free exactly when its view has a null data pointer.
 */
#include "core/sync/id_table.h"

#include <bit>
#include <functional>
#include <utility>

namespace orvel {
namespace {

// A free slot's view has no data; an empty id still gets a non-null pointer.
constexpr const char* emptyIDMarker = "";

std::string_view stored(std::string_view id) { return id.data() ? id : std::string_view(emptyIDMarker, 0); }

}  // namespace

std::uint32_t IDTable::hashOf(std::string_view id) noexcept {
    std::size_t full = std::hash<std::string_view>{}(id);
    // Folds the upper 32 bits into the lower ones so both halves of the hash affect the slot.
    return static_cast<std::uint32_t>(full ^ (full >> 32));
}

IDTable::IDTable(std::size_t expectedIDs) {
    // At most half full, so probe runs stay short.
    slots_.resize(std::bit_ceil(std::max<std::size_t>(16, expectedIDs * 2)));
}

const IDTable::Slot& IDTable::slotFor(std::string_view id, std::uint32_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.id.data() == nullptr || (slot.hash == hash && slot.id == id)) return slot;
    }
}

IDTable::Slot& IDTable::slotFor(std::string_view id, std::uint32_t hash) {
    return const_cast<Slot&>(std::as_const(*this).slotFor(id, hash));
}

void IDTable::grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& slot : old) {
        // Rehashes with the stored hashes, so no id text is hashed again.
        if (slot.id.data() != nullptr) slotFor(slot.id, slot.hash) = slot;
    }
}

void IDTable::assign(std::string_view id, std::uint32_t hash, std::uint32_t position) {
    if (!insert(id, hash, position)) slotFor(id, hash).position = position;
}

bool IDTable::insert(std::string_view id, std::uint32_t hash, std::uint32_t position) {
    // With 16 slots, the ninth insertion sees (8 + 1) * 2 = 18 > 16 and doubles first.
    if ((used_ + 1) * 2 > slots_.size()) grow();
    Slot& slot = slotFor(id, hash);
    if (slot.id.data() != nullptr) return false;
    slot = Slot{stored(id), hash, position};
    ++used_;
    return true;
}

std::optional<std::uint32_t> IDTable::find(std::string_view id, std::uint32_t hash) const {
    const Slot& slot = slotFor(id, hash);
    if (slot.id.data() == nullptr) return std::nullopt;
    return slot.position;
}

}  // namespace orvel
