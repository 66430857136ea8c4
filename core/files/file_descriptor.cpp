#include "core/files/file_descriptor.h"

#include <unistd.h>

namespace orvel {

bool FileDescriptor::close() noexcept {
    if (fd_ < 0) return true;
    // Linux releases the descriptor even when close fails; never retry.
    return ::close(std::exchange(fd_, -1)) == 0;
}

void FileDescriptor::reset(int fd) noexcept {
    close();
    fd_ = fd;
}

}  // namespace orvel
