/*
 * Calls the error_code overloads of std::filesystem removal, so a missing path or a failed removal
 * is dropped instead of thrown.
 */
#include "common/files/remove_quietly.h"

#include <system_error>

namespace orvel {

void removeQuietly(const std::filesystem::path& path) noexcept {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

void removeAllQuietly(const std::filesystem::path& path) noexcept {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

}  // namespace orvel
