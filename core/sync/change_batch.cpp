#include "core/sync/change_batch.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace orvel {

std::vector<DriveItem> parentFirst(const std::vector<DriveItem>& items) {
    std::unordered_map<std::string_view, const DriveItem*> byId;
    byId.reserve(items.size());
    for (const DriveItem& item : items) byId[item.id] = &item;

    // An id absent from `state` is unvisited.
    enum class Visit { inProgress, placed };
    std::unordered_map<std::string_view, Visit> state;
    state.reserve(byId.size());

    std::vector<DriveItem> ordered;
    ordered.reserve(byId.size());
    std::vector<const DriveItem*> chain;
    for (const DriveItem& input : items) {
        // Climb the parent links while they lead to unvisited items of the list;
        // the climb stops at a placed item or at one already on the chain (a cycle).
        const DriveItem* current = byId[input.id];
        while (current != nullptr && !state.contains(current->id)) {
            state.emplace(current->id, Visit::inProgress);
            chain.push_back(current);
            const DriveItem* parent = nullptr;
            if (current->parentId) {
                auto found = byId.find(*current->parentId);
                if (found != byId.end()) parent = found->second;
            }
            current = parent;
        }
        // The topmost ancestor goes first, the item that started the climb last.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            state[(*it)->id] = Visit::placed;
            ordered.push_back(**it);
        }
        chain.clear();
    }
    return ordered;
}

ChangeBatch::ChangeBatch(const SyncPage& page) {
    std::vector<std::string_view> candidates;
    candidates.reserve(page.deleted.size());
    for (const std::string& id : page.deleted) candidates.push_back(id);
    for (const DriveItem& item : page.items) {
        if (item.isTrashed()) candidates.push_back(item.id);
    }
    std::unordered_set<std::string_view> deleted(candidates.begin(), candidates.end());

    std::vector<DriveItem> live;
    for (const DriveItem& item : page.items) {
        if (!item.isTrashed() && !deleted.contains(item.id)) live.push_back(item);
    }
    updates = parentFirst(live);

    std::unordered_set<std::string_view> seen;
    for (std::string_view id : candidates) {
        if (seen.insert(id).second) deletions.emplace_back(id);
    }
}

void ChangeBatch::merge(const ChangeBatch& later) {
    std::unordered_set<std::string_view> laterDeleted(later.deletions.begin(), later.deletions.end());

    std::vector<DriveItem> combined;
    combined.reserve(updates.size() + later.updates.size());
    for (DriveItem& item : updates) {
        if (!laterDeleted.contains(item.id)) combined.push_back(std::move(item));
    }
    combined.insert(combined.end(), later.updates.begin(), later.updates.end());
    updates = parentFirst(combined);

    std::unordered_set<std::string> known(deletions.begin(), deletions.end());
    for (const std::string& id : later.deletions) {
        if (known.insert(id).second) deletions.push_back(id);
    }

    std::unordered_set<std::string_view> updatedAgain;
    for (const DriveItem& item : later.updates) {
        if (!laterDeleted.contains(item.id)) updatedAgain.insert(item.id);
    }
    std::erase_if(deletions, [&](const std::string& id) { return updatedAgain.contains(id); });
}

}  // namespace orvel
