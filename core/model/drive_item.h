#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/json/json_reader.h"
#include "common/json/json_writer.h"
#include "common/time/date.h"
#include "core/model/item_kind.h"
#include "core/model/space.h"

namespace orvel {

// One item of the service, a file or a folder, as it travels through the whole
// system: API answers, the index file, change batches, recents.
struct DriveItem {
    std::string id;
    Space space = Space::personal;
    std::optional<std::string> parentId;  // none: directly in the root of its space
    ItemKind kind = ItemKind::file;
    std::string name;
    std::int64_t size = 0;  // bytes
    std::optional<std::string> mime;
    std::optional<std::int64_t> createdAt;  // epoch milliseconds
    std::int64_t updatedAt = 0;             // epoch milliseconds
    std::optional<std::int64_t> trashedAt;  // present: in the service's trash
    std::int64_t version = 0;
    std::optional<std::string> role;
    std::optional<std::string> owner;
    std::optional<std::string> createdBy;

    [[nodiscard]] Date updatedDate() const noexcept { return dateFromEpochMilliseconds(updatedAt); }
    [[nodiscard]] std::optional<Date> createdDate() const noexcept;
    [[nodiscard]] bool isTrashed() const noexcept { return trashedAt.has_value(); }

    // Lenient numbers, strict space and kind; unknown keys are ignored.
    [[nodiscard]] static DriveItem decode(const json::Value& value);
    // Optional members only when present, numbers as JSON integers.
    void encode(json::Writer& writer) const;
    [[nodiscard]] std::string encoded() const;

    bool operator==(const DriveItem&) const = default;
};

}  // namespace orvel
