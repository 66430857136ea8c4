#include "core/naming/version_data.h"

#include "common/text/decimal.h"

namespace orvel::VersionData {

std::string encode(std::int64_t version) { return std::to_string(version); }

std::optional<std::int64_t> decode(std::string_view bytes) noexcept {
    // Only ASCII can pass, so bytes that are not UTF-8 fail here too.
    return parseDecimalInt64(bytes);
}

}  // namespace orvel::VersionData
