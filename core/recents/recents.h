#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/index/item_index.h"
#include "core/recents/recent_entry.h"

// What the application shows from the index file: the newest files, which of
// them are conflict copies, and an account e-mail when no other is known.
namespace orvel::Recents {

// The `limit` newest live files (never folders), newest first; equal update
// times put the greater id first, so the order holds from one reload to the
// next. Selects without sorting the whole index.
[[nodiscard]] std::vector<RecentEntry> entries(const ItemIndex& index, std::size_t limit,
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

}  // namespace orvel::Recents
