#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orvel::Hex {

// The bytes as lower-case hexadecimal digits, two per byte: a text that is
// safe as a file name whatever the bytes were.
[[nodiscard]] std::string encode(std::span<const std::uint8_t> bytes);
[[nodiscard]] std::string encode(std::string_view bytes);
// The bytes that `text` spells as hexadecimal digits, two per byte (either
// case); none when it is anything else.
[[nodiscard]] std::optional<std::string> decode(std::string_view text);

}  // namespace orvel::Hex
