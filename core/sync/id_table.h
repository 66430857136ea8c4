#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace orvel {

// A flat, open-addressing table from item id to a position, for the loops that
// run over whole change pages and indexes. It stores views: the ids must
// outlive the table. Far fewer cache misses than a node-based map at a
// million ids, which keeps those loops linear in practice.
class IDTable {
public:
    explicit IDTable(std::size_t expectedIDs);

    // Stores `position` under `id`, replacing an earlier position.
    void assign(std::string_view id, std::uint32_t position) { assign(id, hashOf(id), position); }
    // Stores `position` under `id` unless the id is there; true when it was added.
    bool insert(std::string_view id, std::uint32_t position) { return insert(id, hashOf(id), position); }
    [[nodiscard]] std::optional<std::uint32_t> find(std::string_view id) const { return find(id, hashOf(id)); }
    [[nodiscard]] bool contains(std::string_view id) const { return find(id).has_value(); }

    // The same operations with the id's hash computed ahead, so that loops can
    // `prefetch` the slots of ids a few steps ahead and overlap the cache misses.
    [[nodiscard]] static std::uint32_t hashOf(std::string_view id) noexcept;
    void assign(std::string_view id, std::uint32_t hash, std::uint32_t position);
    bool insert(std::string_view id, std::uint32_t hash, std::uint32_t position);
    [[nodiscard]] std::optional<std::uint32_t> find(std::string_view id, std::uint32_t hash) const;
    void prefetch(std::uint32_t hash) const noexcept { __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]); }
    // Once the slot is cached: also fetches the id text a lookup will compare with.
    void prefetchID(std::uint32_t hash) const noexcept {
        const Slot& slot = slots_[hash & (slots_.size() - 1)];
        if (slot.id.data() != nullptr) __builtin_prefetch(slot.id.data());
    }

private:
    struct Slot {
        std::string_view id;  // empty data pointer: free slot
        std::uint32_t hash = 0;
        std::uint32_t position = 0;
    };

    // The slot holding `id`, or the free slot where it would go.
    Slot& slotFor(std::string_view id, std::uint32_t hash);
    [[nodiscard]] const Slot& slotFor(std::string_view id, std::uint32_t hash) const;
    void grow();

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
};

}  // namespace orvel
