#include "common/files/remove_quietly.h"

#include <system_error>

namespace orvel {

void removeQuietly(const std::filesystem::path& path) noexcept {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

}  // namespace orvel
