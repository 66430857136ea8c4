/*
 * Maps the two item kinds to and from their wire texts; parsing matches exactly, so any other
 * text, including other letter case, gives none.
 */
#pragma once

#include <optional>
#include <string_view>

namespace orvel {

enum class ItemKind { file, folder };

// "file" or "folder", as on the wire.
[[nodiscard]] constexpr std::string_view rawValue(ItemKind kind) noexcept {
    return kind == ItemKind::file ? "file" : "folder";
}

[[nodiscard]] constexpr std::optional<ItemKind> itemKindFromRawValue(std::string_view text) noexcept {
    if (text == "file") return ItemKind::file;
    if (text == "folder") return ItemKind::folder;
    return std::nullopt;
}

}  // namespace orvel
