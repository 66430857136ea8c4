#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace orvel {

// The storage space of an item: the user's own drive or the company's shared one.
enum class Space { personal, shared };

inline constexpr std::array<Space, 2> allSpaces{Space::personal, Space::shared};

// "personal" or "shared", as on the wire.
[[nodiscard]] constexpr std::string_view rawValue(Space space) noexcept {
    return space == Space::personal ? "personal" : "shared";
}

[[nodiscard]] constexpr std::optional<Space> spaceFromRawValue(std::string_view text) noexcept {
    if (text == "personal") return Space::personal;
    if (text == "shared") return Space::shared;
    return std::nullopt;
}

}  // namespace orvel
