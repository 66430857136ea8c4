#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/index/item_index.h"
#include "core/model/space.h"
#include "core/recents/recent_entry.h"

namespace orvel::app {

// What the application shows from the index file.
struct IndexSummary {
    std::vector<RecentEntry> recents;  // newest first
    std::map<Space, std::int64_t> counts;
    std::optional<std::string> accountEmail;

    bool operator==(const IndexSummary&) const = default;
};

inline constexpr std::size_t recentsLimit = 20;

// Live items (files and folders not in the trash) per space; a space without
// any has no entry.
[[nodiscard]] std::map<Space, std::int64_t> countsBySpace(const ItemIndex& index);

[[nodiscard]] IndexSummary summarize(const ItemIndex& index, const std::vector<std::string>& conflictLabels);

// The summary of the index stored in `file`, equal to summarize() of
// ItemIndex::load(file): a missing or unusable file gives an empty one. Made
// while the parsed file is walked once, without building the index, so it
// costs about one parse of the file and holds no copy of its items. Blocks on
// the file: never called on the GUI thread.
[[nodiscard]] IndexSummary readIndexSummary(const std::filesystem::path& file,
                                            const std::vector<std::string>& conflictLabels);

}  // namespace orvel::app
