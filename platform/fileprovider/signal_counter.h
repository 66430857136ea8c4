#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace orvel::fp {

// The counter file of one container in a domain's signals folder. An item
// identifier never names a file itself: the name is the Base64URL form of its
// SHA-256, and the file holds the identifier beside the count
// ({"container":..., "count":N}) so a host watching the folder knows which
// container moved.
[[nodiscard]] std::string signalFileName(std::string_view container);

// The count in `file`; 0 when there is none (never signalled, or not readable
// as a counter). Read failures other than a missing file throw fp::Error.
[[nodiscard]] std::int64_t readSignalCount(const std::filesystem::path& file);

// Replaces `file` atomically with `count` for `container`; failures throw fp::Error.
void writeSignalCount(const std::filesystem::path& file, std::string_view container, std::int64_t count);

}  // namespace orvel::fp
