#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace orvel::Hex {

// The bytes as lower-case hexadecimal digits, two per byte: a text that is
// safe as a file name whatever the bytes were.
[[nodiscard]] std::string encode(std::span<const std::uint8_t> bytes);
[[nodiscard]] std::string encode(std::string_view bytes);

}  // namespace orvel::Hex
