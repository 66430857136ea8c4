/*
 * Rejects names that are empty, "." or "..", or that contain a slash or NUL.
 */
#include "common/files/path_component.h"

namespace orvel {

bool isSafePathComponent(std::string_view name) noexcept {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

}  // namespace orvel
