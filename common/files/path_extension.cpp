/*
 * Strips trailing slashes and the folder part, then returns what follows the last dot.
 */
#include "common/files/path_extension.h"

namespace orvel {

std::string_view pathExtension(std::string_view name) noexcept {
    while (!name.empty() && name.back() == '/') name.remove_suffix(1);
    if (const auto slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
    const auto dot = name.rfind('.');
    // A dot at position 0 means no extension, so ".profile" has none, while "a." gives an empty
    // one.
    if (dot == std::string_view::npos || dot == 0) return {};
    return name.substr(dot + 1);
}

}  // namespace orvel
