#pragma once

#include <string_view>

namespace orvel {

// The extension of the last component of a file name or path, as the
// platform's path rules read it: the text after the last dot, without the
// dot; empty when there is no dot, nothing after it, or the dot starts the
// component (".profile" has none). Trailing "/" are ignored.
[[nodiscard]] std::string_view pathExtension(std::string_view name) noexcept;

}  // namespace orvel
