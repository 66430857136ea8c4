#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "core/model/space.h"

namespace orvel {

struct DriveItem;

// What an item identifier of the file-provider domain names: the top-level
// folder of one space ("space.personal", "space.shared") or a service item,
// named by its service id.
class ItemRef {
public:
    static constexpr std::string_view spacePrefix = "space.";

    [[nodiscard]] static ItemRef space(Space space) { return ItemRef(std::in_place, space); }
    [[nodiscard]] static ItemRef item(std::string id) { return ItemRef(std::in_place, std::move(id)); }

    // Parses an identifier; never fails. Only "space.personal" and
    // "space.shared" name space folders; every other text, "space." alone and
    // "space.Personal" included, is the id of an item.
    explicit ItemRef(std::string_view identifier);

    // The folder that holds the item: its parent folder, or its space's folder
    // when it lies in the root of its space.
    [[nodiscard]] static ItemRef parent(const DriveItem& item);

    // Display name of a space folder; fixed texts, not localised.
    [[nodiscard]] static std::string_view folderName(Space space) noexcept;

    // The identifier this reference parses from.
    [[nodiscard]] std::string identifier() const;

    // The space of a space folder; none for an item.
    [[nodiscard]] std::optional<Space> spaceFolder() const noexcept;
    // The service id of an item; null for a space folder.
    [[nodiscard]] const std::string* itemID() const noexcept { return std::get_if<std::string>(&value_); }

    bool operator==(const ItemRef&) const = default;

private:
    using Value = std::variant<Space, std::string>;
    ItemRef(std::in_place_t, Value value) : value_(std::move(value)) {}

    Value value_;
};

}  // namespace orvel
