#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The service's integer item version carried as the file-provider item
// version: the bytes of its decimal text.
namespace orvel::VersionData {

// 42 gives the two bytes "42"; a negative version carries a leading "-".
[[nodiscard]] std::string encode(std::int64_t version);

// The inverse; none unless the bytes are a strict decimal integer in range
// (optional single sign, one or more ASCII digits, nothing else).
[[nodiscard]] std::optional<std::int64_t> decode(std::string_view bytes) noexcept;

}  // namespace orvel::VersionData
