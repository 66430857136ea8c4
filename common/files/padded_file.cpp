/*
 * Reads a whole regular file into a simdjson padded buffer sized from fstat, returning none on any
 * failure instead of throwing.
 */
#include "common/files/padded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/files/unique_fd.h"

namespace orvel {

std::optional<simdjson::padded_string> readPaddedFile(const std::filesystem::path& file) {
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return std::nullopt;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;

    // Shared files are replaced, never rewritten in place, so the size holds while the file is open.
    const auto size = static_cast<std::size_t>(info.st_size);
    simdjson::padded_string buffer(size);
    // A null buffer for a non-empty size means the allocation failed.
    if (size > 0 && buffer.data() == nullptr) return std::nullopt;
    std::size_t filled = 0;
    while (filled < size) {
        ssize_t got = ::read(fd.get(), buffer.data() + filled, size - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    // A file that ends early, when read returns 0, is copied into a buffer holding only the bytes
    // actually read, so the padding follows real data.
    if (filled < size) return simdjson::padded_string(buffer.data(), filled);
    return buffer;
}

}  // namespace orvel
