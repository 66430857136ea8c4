#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/time/date.h"
#include "core/recents/file_category.h"

namespace orvel {

// One row of the recent-files list.
struct RecentEntry {
    std::string id;      // the service item id
    std::string name;    // the file name
    std::string folder;  // the name of the folder the file is in
    FileCategory category = FileCategory::other;
    std::int64_t size = 0;  // bytes
    Date updatedAt;
    std::optional<std::string> by;  // the file's creator
    bool isConflict = false;        // named like a conflict copy

    bool operator==(const RecentEntry&) const = default;
};

}  // namespace orvel
