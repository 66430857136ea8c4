#include "core/recents/recents.h"

#include <algorithm>

#include "common/text/unicode.h"
#include "core/naming/naming.h"

namespace orvel::Recents {
namespace {

// Newest first; equal times put the greater id first.
bool newer(const DriveItem* a, const DriveItem* b) {
    if (a->updatedAt != b->updatedAt) return a->updatedAt > b->updatedAt;
    return unicode::compareComposed(a->id, b->id) > 0;
}

// The `limit` newest live files, newest first, with a bounded heap: one pass
// over the index and no copy of it.
std::vector<const DriveItem*> newestFiles(const ItemIndex& index, std::size_t limit) {
    std::vector<const DriveItem*> heap;
    if (limit == 0) return heap;
    heap.reserve(std::min(limit, index.items.size()));
    // With `newer` as the order, the heap's top is the oldest file kept so far.
    for (const auto& entry : index.items) {
        const DriveItem& item = entry.item();
        if (item.isTrashed() || item.kind != ItemKind::file) continue;
        if (heap.size() < limit) {
            heap.push_back(&item);
            std::push_heap(heap.begin(), heap.end(), newer);
        } else if (newer(&item, heap.front())) {
            std::pop_heap(heap.begin(), heap.end(), newer);
            heap.back() = &item;
            std::push_heap(heap.begin(), heap.end(), newer);
        }
    }
    std::sort_heap(heap.begin(), heap.end(), newer);
    return heap;
}

}  // namespace

std::vector<RecentEntry> entries(const ItemIndex& index, std::size_t limit,
                                 const std::vector<std::string>& conflictLabels) {
    std::vector<RecentEntry> result;
    for (const DriveItem* item : newestFiles(index, limit)) {
        result.push_back(RecentEntry{
            .id = item->id,
            .name = item->name,
            .folder = folderName(*item, index),
            .category = FileCategory::of(item->name, item->mime, item->kind),
            .size = item->size,
            .updatedAt = item->updatedDate(),
            .by = item->createdBy,
            .isConflict = isConflictCopy(item->name, conflictLabels),
        });
    }
    return result;
}

std::string folderName(const DriveItem& item, const ItemIndex& index) {
    if (item.parentId) {
        if (const DriveItem* parent = index.items.find(*item.parentId)) return parent->name;
    }
    return std::string(ItemRef::folderName(item.space));
}

bool isConflictCopy(std::string_view name, const std::vector<std::string>& labels) {
    // Composed forms, so a label typed with decomposed accents still matches.
    const std::string base = unicode::composed(Naming::splitExtension(name).base);
    if (!base.ends_with(')')) return false;
    return std::any_of(labels.begin(), labels.end(), [&](const std::string& label) {
        return base.find(" (" + unicode::composed(label) + ", ") != std::string::npos;
    });
}

std::optional<std::string> accountEmail(const ItemIndex& index) {
    for (const auto& entry : index.items) {
        const DriveItem& item = entry.item();
        if (item.space == Space::personal && item.owner && item.owner->find('@') != std::string::npos) {
            return item.owner;
        }
    }
    return std::nullopt;
}

}  // namespace orvel::Recents
