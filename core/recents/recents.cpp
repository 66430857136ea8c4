/*
 * Builds the rows of the recent-files list from an index. The newest items are picked by a bounded
 * NewestFiles selector. Each becomes a RecentEntry with its folder name, category and conflict
 * flag, and its parent folder is looked up in the same index. Also finds an account e-mail by
 * scanning the index for the first item whose owner passes accountOwner.
 */
#include "core/recents/recents.h"

#include <algorithm>
#include <utility>

#include "common/text/unicode.h"
#include "core/naming/naming.h"

namespace orvel::Recents {
namespace {

// The item's parent folder when the index holds it, whatever its kind and state.
const DriveItem* parentOf(const DriveItem& item, const ItemIndex& index) {
    // No parent id, or a parent id the index does not hold, gives null, which folderNameUnder
    // turns into the space folder's name.
    return item.parentId ? index.items.find(*item.parentId) : nullptr;
}

// The parent folder's name, or the item's space folder's when there is none.
std::string folderNameUnder(const DriveItem* parent, Space space) {
    return parent ? parent->name : std::string(ItemRef::folderName(space));
}

}  // namespace

std::vector<RecentEntry> entries(const ItemIndex& index, std::size_t limit,
                                 const std::vector<std::string>& conflictLabels) {
    // Holds at most `limit` pointers into the index's items, so the index must outlive this call.
    NewestFiles<const DriveItem*> newest(limit);
    for (const auto& stored : index.items) newest.offer(&stored.item());
    std::vector<RecentEntry> result;
    for (const DriveItem* item : std::move(newest).newestFirst()) {
        result.push_back(entry(*item, parentOf(*item, index), conflictLabels));
    }
    return result;
}

RecentEntry entry(const DriveItem& item, const DriveItem* parent, const std::vector<std::string>& conflictLabels) {
    return RecentEntry{
        .id = item.id,
        .name = item.name,
        .folder = folderNameUnder(parent, item.space),
        .category = FileCategory::of(item.name, item.mime, item.kind),
        .size = item.size,
        .updatedAt = item.updatedDate(),
        .by = item.createdBy,
        .isConflict = isConflictCopy(item.name, conflictLabels),
    };
}

std::string folderName(const DriveItem& item, const ItemIndex& index) {
    return folderNameUnder(parentOf(item, index), item.space);
}

bool isConflictCopy(std::string_view name, const std::vector<std::string>& labels) {
    // Composed forms, so a label typed with decomposed accents still matches.
    const std::string base = unicode::composed(Naming::splitExtension(name).base);
    // Cheap rejection, since every conflict-copy shape ends with ')'. For example, with label
    // "copy" the name "Notes (copy, phone, x).txt" has base "Notes (copy, phone, x)", which passes
    // here and contains " (copy, ".
    if (!base.ends_with(')')) return false;
    return std::any_of(labels.begin(), labels.end(), [&](const std::string& label) {
        return base.find(" (" + unicode::composed(label) + ", ") != std::string::npos;
    });
}

std::optional<std::string> accountEmail(const ItemIndex& index) {
    for (const auto& stored : index.items) {
        if (std::optional<std::string_view> owner = accountOwner(stored.item())) return std::string(*owner);
    }
    return std::nullopt;
}

}  // namespace orvel::Recents
