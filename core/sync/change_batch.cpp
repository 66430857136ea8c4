#include "core/sync/change_batch.h"

#include "core/sync/id_table.h"

namespace orvel {

namespace {

// How far ahead the table loops prefetch: slots first, then the ids they point to.
constexpr std::size_t slotLookahead = 16;
constexpr std::size_t idLookahead = 8;

constexpr std::uint32_t noPosition = UINT32_MAX;

// The positions of `items` in parent-first order, each id once (at its last occurrence).
std::vector<std::uint32_t> parentFirstOrder(const std::vector<DriveItem>& items) {
    const std::size_t count = items.size();
    std::vector<std::uint32_t> idHash(count), parentHash(count);
    for (std::size_t i = 0; i < count; ++i) {
        idHash[i] = IDTable::hashOf(items[i].id);
        if (items[i].parentId) parentHash[i] = IDTable::hashOf(*items[i].parentId);
    }

    // Each id stands for the position of its last occurrence.
    IDTable lastPosition(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (i + slotLookahead < count) lastPosition.prefetch(idHash[i + slotLookahead]);
        lastPosition.assign(items[i].id, idHash[i], static_cast<std::uint32_t>(i));
    }

    // Resolve every id and parent link to positions in one sequential pass, so
    // the walk below touches only these small arrays.
    std::vector<std::uint32_t> canonical(count), parent(count, noPosition);
    for (std::size_t i = 0; i < count; ++i) {
        if (i + slotLookahead < count && items[i + slotLookahead].parentId) {
            lastPosition.prefetch(parentHash[i + slotLookahead]);
        }
        if (i + idLookahead < count && items[i + idLookahead].parentId) {
            lastPosition.prefetchID(parentHash[i + idLookahead]);
        }
        canonical[i] = *lastPosition.find(items[i].id, idHash[i]);
        if (items[i].parentId) parent[i] = lastPosition.find(*items[i].parentId, parentHash[i]).value_or(noPosition);
    }

    enum Visit : std::uint8_t { unvisited, inProgress, placed };
    std::vector<Visit> visit(count, unvisited);
    std::vector<std::uint32_t> order;
    order.reserve(count);
    std::vector<std::uint32_t> chain;
    for (std::size_t i = 0; i < count; ++i) {
        // Climb the parent links while they lead to unvisited items of the list;
        // the climb stops at a placed item or at one already on the chain (a cycle).
        for (std::uint32_t current = canonical[i]; current != noPosition && visit[current] == unvisited;
             current = parent[current]) {
            visit[current] = inProgress;
            chain.push_back(current);
        }
        // The topmost ancestor goes first, the item that started the climb last.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            visit[*it] = placed;
            order.push_back(*it);
        }
        chain.clear();
    }
    return order;
}

}  // namespace

std::vector<DriveItem> parentFirst(const std::vector<DriveItem>& items) {
    std::vector<DriveItem> ordered;
    std::vector<std::uint32_t> order = parentFirstOrder(items);
    ordered.reserve(order.size());
    for (std::uint32_t position : order) ordered.push_back(items[position]);
    return ordered;
}

std::vector<DriveItem> parentFirst(std::vector<DriveItem>&& items) {
    std::vector<std::uint32_t> order = parentFirstOrder(items);
    if (order.size() != items.size()) {
        // Repeated ids: drop their earlier occurrences, moving the rest forward in place.
        std::vector<std::uint32_t> compacted(items.size(), noPosition);
        for (std::uint32_t position : order) compacted[position] = 0;
        std::uint32_t next = 0;
        for (std::uint32_t i = 0; i < items.size(); ++i) {
            if (compacted[i] == noPosition) continue;
            compacted[i] = next;
            if (next != i) items[next] = std::move(items[i]);
            ++next;
        }
        items.erase(items.begin() + next, items.end());
        for (std::uint32_t& position : order) position = compacted[position];
    }
    // Applied in place, cycle by cycle: no second list of items is allocated,
    // and items already in place are not moved at all.
    for (std::uint32_t start = 0; start < order.size(); ++start) {
        if (order[start] == start) continue;
        DriveItem first = std::move(items[start]);
        std::uint32_t target = start;
        for (std::uint32_t source = order[target]; source != start; source = order[target]) {
            items[target] = std::move(items[source]);
            order[target] = target;
            target = source;
        }
        items[target] = std::move(first);
        order[target] = target;
    }
    return std::move(items);
}

ChangeBatch::ChangeBatch(const SyncPage& page) {
    std::vector<std::string_view> candidates;
    candidates.reserve(page.deleted.size());
    for (const std::string& id : page.deleted) candidates.push_back(id);
    for (const DriveItem& item : page.items) {
        if (item.isTrashed()) candidates.push_back(item.id);
    }

    IDTable deleted(candidates.size());
    for (std::string_view id : candidates) {
        if (deleted.insert(id, 0)) deletions.emplace_back(id);
    }

    std::vector<DriveItem> live;
    live.reserve(page.items.size());
    for (const DriveItem& item : page.items) {
        if (!item.isTrashed() && !deleted.contains(item.id)) live.push_back(item);
    }
    updates = parentFirst(std::move(live));
}

void ChangeBatch::merge(const ChangeBatch& later) {
    IDTable laterDeleted(later.deletions.size());
    for (const std::string& id : later.deletions) laterDeleted.insert(id, 0);

    std::erase_if(updates, [&](const DriveItem& item) { return laterDeleted.contains(item.id); });
    updates.insert(updates.end(), later.updates.begin(), later.updates.end());
    updates = parentFirst(std::move(updates));

    // An id updated by the later batch, and not deleted by it, is no longer a deletion.
    IDTable updatedAgain(later.updates.size());
    for (const DriveItem& item : later.updates) {
        if (!laterDeleted.contains(item.id)) updatedAgain.insert(item.id, 0);
    }
    IDTable known(deletions.size() + later.deletions.size());
    for (const std::string& id : deletions) known.insert(id, 0);
    std::vector<std::string> merged;
    merged.reserve(deletions.size() + later.deletions.size());
    for (const std::string& id : deletions) {
        if (!updatedAgain.contains(id)) merged.push_back(id);
    }
    for (const std::string& id : later.deletions) {
        if (known.insert(id, 0) && !updatedAgain.contains(id)) merged.push_back(id);
    }
    deletions = std::move(merged);
}

}  // namespace orvel
