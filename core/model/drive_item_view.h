#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "common/json/json_reader.h"
#include "core/model/drive_item.h"
#include "core/model/item_kind.h"
#include "core/model/space.h"

namespace orvel {

// One item as it lies in a parsed JSON document: the members of `DriveItem`,
// decoded by the same rules, with the texts left in the document. For readers
// that look at many items and keep few of them. Valid while the document lives.
struct DriveItemView {
    std::string_view id;
    Space space = Space::personal;
    std::optional<std::string_view> parentId;
    ItemKind kind = ItemKind::file;
    std::string_view name;
    std::int64_t size = 0;
    std::optional<std::string_view> mime;
    std::optional<std::int64_t> createdAt;
    std::int64_t updatedAt = 0;
    std::optional<std::int64_t> trashedAt;
    std::int64_t version = 0;
    std::optional<std::string_view> role;
    std::optional<std::string_view> owner;
    std::optional<std::string_view> createdBy;

    [[nodiscard]] bool isTrashed() const noexcept { return trashedAt.has_value(); }

    // Lenient numbers, strict space and kind, required id, space, kind and
    // name; unknown keys are ignored. Throws json::DecodeError.
    [[nodiscard]] static DriveItemView decode(const json::Value& value);
    // The item, its texts copied out of the document.
    [[nodiscard]] DriveItem item() const;
};

}  // namespace orvel
