#pragma once

#include <filesystem>
#include <optional>

#include <simdjson.h>

namespace orvel {

// The whole file in a buffer that simdjson parses where it lies (large files
// are not copied again); none when it cannot be opened or read.
[[nodiscard]] std::optional<simdjson::padded_string> readPaddedFile(const std::filesystem::path& file);

}  // namespace orvel
