#include "fileprovider/same_contents.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "common/files/unique_fd.h"
#include "platform/fileprovider/error.h"

namespace orvel {
namespace {

constexpr std::size_t chunkSize = 64 * 1024;

[[noreturn]] void throwReadError(int error) { throw fp::Error::fromErrno(error, fp::FileAccess::reading); }

UniqueFd openRegular(const std::filesystem::path& path) {
    // Non-blocking, so that a pipe in the file's place cannot stall the open.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd) throwReadError(errno);
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) throwReadError(errno);
    if (!S_ISREG(status.st_mode)) throw fp::Error::cocoa(fp::CocoaCode::fileReadUnknown);
    return fd;
}

// Fills `buffer` as far as the file allows; returns how much was read (less
// only at the end of the file).
std::size_t readFull(int fd, char* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, buffer + done, size - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            throwReadError(errno);
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

}  // namespace

bool sameContents(const std::filesystem::path& first, const std::filesystem::path& second) {
    const UniqueFd a = openRegular(first);
    const UniqueFd b = openRegular(second);
    std::vector<char> bufferA(chunkSize);
    std::vector<char> bufferB(chunkSize);
    while (true) {
        const std::size_t gotA = readFull(a.get(), bufferA.data(), bufferA.size());
        const std::size_t gotB = readFull(b.get(), bufferB.data(), bufferB.size());
        if (gotA != gotB || std::memcmp(bufferA.data(), bufferB.data(), gotA) != 0) return false;
        if (gotA < bufferA.size()) return true;
    }
}

}  // namespace orvel
