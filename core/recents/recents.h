#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/index/item_index.h"
#include "core/recents/newest_files.h"
#include "core/recents/recent_entry.h"

// What the application shows from the index file: the newest files, which of
// them are conflict copies, and an account e-mail when no other is known.
namespace orvel::Recents {

// The `limit` newest live files (never folders), newest first; equal update
// times put the greater id first, so the order holds from one reload to the
// next (NewestFiles). Selects without sorting the whole index.
[[nodiscard]] std::vector<RecentEntry> entries(const ItemIndex& index, std::size_t limit,
                                               const std::vector<std::string>& conflictLabels);

// The row of a file whose parent folder is `parent` when the index holds it.
[[nodiscard]] RecentEntry entry(const DriveItem& item, const DriveItem* parent,
                                const std::vector<std::string>& conflictLabels);

// The name of the item's parent folder when the index holds it (trashed or
// not), otherwise the display name of its space folder.
[[nodiscard]] std::string folderName(const DriveItem& item, const ItemIndex& index);

// Whether the name has the shape of a conflict copy made with one of the
// labels: "<base> (<label>, <device>, <date>)<extension>".
[[nodiscard]] bool isConflictCopy(std::string_view name, const std::vector<std::string>& labels);

// The owner of some personal-space item (trashed ones too) that looks like an
// e-mail address; which one is not defined when owners differ.
[[nodiscard]] std::optional<std::string> accountEmail(const ItemIndex& index);

// The item's owner when it may stand for the account: an owner that looks
// like an e-mail address, of an item of the personal space (trashed or not).
// `Item` is a DriveItem or a DriveItemView.
template <typename Item>
[[nodiscard]] std::optional<std::string_view> accountOwner(const Item& item) {
    if (item.space != Space::personal || !item.owner) return std::nullopt;
    const std::string_view owner = *item.owner;
    if (owner.find('@') == std::string_view::npos) return std::nullopt;
    return owner;
}

}  // namespace orvel::Recents
