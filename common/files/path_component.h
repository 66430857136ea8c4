#pragma once

#include <string_view>

namespace orvel {

// Whether `name` may be used as one component of a local path: not empty,
// not "." or "..", and free of "/" and NUL. Identifiers read from
// configuration pass through here before they name a folder or a file.
[[nodiscard]] bool isSafePathComponent(std::string_view name) noexcept;

}  // namespace orvel
