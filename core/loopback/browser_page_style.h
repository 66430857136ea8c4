#pragma once

#include <string_view>

namespace orvel {

// The style sheet of the sign-in result page: light colours first, dark ones
// when the browser prefers them, and an animated mark unless reduced motion is
// asked for.
extern const std::string_view browserPageStyle;

}  // namespace orvel
