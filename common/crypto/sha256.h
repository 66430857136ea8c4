#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace orvel::SHA256 {

using Digest = std::array<std::uint8_t, 32>;

// The SHA-256 digest (FIPS 180-4) of the whole input, computed in memory.
// Written here rather than taken from a crypto library: the proof key of the
// sign-in is the only user and needs nothing more.
[[nodiscard]] Digest hash(std::span<const std::uint8_t> bytes) noexcept;
[[nodiscard]] Digest hash(std::string_view bytes) noexcept;

}  // namespace orvel::SHA256
