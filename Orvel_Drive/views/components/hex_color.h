#pragma once

#include <cstdint>
#include <string_view>

#include <QColor>

namespace orvel::app {

// The 24-bit RGB value of a colour text such as "#2C5CFF": "#" is trimmed from
// both ends, the rest is read as a hexadecimal number the way the platform's
// scanner reads one (leading white space and a "0x" prefix skipped, reading
// stops at the first other character, an overflow saturates). Only the low
// 24 bits count, so an eighth and seventh digit carry no alpha. Text without
// hexadecimal digits gives 0.
[[nodiscard]] std::uint32_t hexColorValue(std::string_view text) noexcept;

// The opaque sRGB colour of `hexColorValue(text)`; black when nothing scans.
[[nodiscard]] QColor parseHexColor(std::string_view text);

}  // namespace orvel::app
