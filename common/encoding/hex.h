#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orvel::Hex {

// The value of one hexadecimal digit (either case); none for any other character.
[[nodiscard]] constexpr std::optional<std::uint8_t> digitValue(char c) noexcept {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
    return std::nullopt;
}

// The bytes as lower-case hexadecimal digits, two per byte: a text that is
// safe as a file name whatever the bytes were.
[[nodiscard]] std::string encode(std::span<const std::uint8_t> bytes);
[[nodiscard]] std::string encode(std::string_view bytes);
// The bytes that `text` spells as hexadecimal digits, two per byte (either
// case); none when it is anything else.
[[nodiscard]] std::optional<std::string> decode(std::string_view text);

}  // namespace orvel::Hex
