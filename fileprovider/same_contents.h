#pragma once

#include <filesystem>

namespace orvel {

// Whether two regular files hold the same bytes, read without following a
// symbolic link in either place. Throws fp::Error from the errno when either
// cannot be read.
[[nodiscard]] bool sameContents(const std::filesystem::path& first, const std::filesystem::path& second);

}  // namespace orvel
