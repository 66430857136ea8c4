#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace orvel {

// A strict decimal 64-bit integer: an optional single "+" or "-", then one or
// more ASCII digits and nothing else (no spaces, no point, no exponent), in range.
[[nodiscard]] std::optional<std::int64_t> parseDecimalInt64(std::string_view text) noexcept;

}  // namespace orvel
