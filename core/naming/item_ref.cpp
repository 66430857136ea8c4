/*
 * Converts file-provider identifiers to and from `ItemRef`, a variant holding either a `Space`,
 * for a space's top-level folder, or an item's service id. `parse` and `identifier` are inverses:
 * "space.shared" gives `Space::shared`, which prints back as "space.shared".
 */
#include "core/naming/item_ref.h"

#include "core/model/drive_item.h"

namespace orvel {
namespace {

// Only the exact raw value after the prefix names a space: "space.personal" gives
// `Space::personal`, while "space.x" stays the item id "space.x".
std::variant<Space, std::string> parse(std::string_view identifier) {
    if (identifier.starts_with(ItemRef::spacePrefix)) {
        if (auto space = spaceFromRawValue(identifier.substr(ItemRef::spacePrefix.size()))) {
            return *space;
        }
    }
    return std::string(identifier);
}

}  // namespace

ItemRef::ItemRef(std::string_view identifier) : value_(parse(identifier)) {}

ItemRef ItemRef::parent(const DriveItem& item) {
    // An item with no parent id lies in its space's root, so its holder is that space's folder.
    return item.parentId ? ItemRef::item(*item.parentId) : ItemRef::space(item.space);
}

std::string_view ItemRef::folderName(Space space) noexcept {
    return space == Space::personal ? "Мой диск" : "Общий диск компании";
}

std::string ItemRef::identifier() const {
    if (const auto* id = itemID()) {
        return *id;
    }
    return std::string(spacePrefix) + std::string(rawValue(std::get<Space>(value_)));
}

std::optional<Space> ItemRef::spaceFolder() const noexcept {
    if (const auto* space = std::get_if<Space>(&value_)) {
        return *space;
    }
    return std::nullopt;
}

}  // namespace orvel
