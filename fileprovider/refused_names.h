#pragma once

#include <string_view>

namespace orvel {

// Names the desktop writes for its own bookkeeping (".DS_Store", "._*",
// ".localized", "Icon\r"): they never go to the service, so the extension
// refuses to create them.
[[nodiscard]] bool isRefusedName(std::string_view name);

}  // namespace orvel
