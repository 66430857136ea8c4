/*
 * Creates empty files under random names and ties each file's removal to one ScratchFile's
 * lifetime. Moving hands the path over and empties the source, so a moved-from object removes
 * nothing.
 */
#include "fileprovider/scratch_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "common/crypto/random_uuid.h"
#include "common/files/unique_fd.h"
#include "platform/fileprovider/error.h"

namespace orvel {

ScratchFile ScratchFile::createEmpty(const std::filesystem::path& folder) {
    // Hidden, so that a listing of the folder does not take it for a download.
    std::filesystem::path path = folder / (".empty-" + randomUUID());
    // O_EXCL fails rather than reuse an existing name. The descriptor closes at the end of this
    // scope, and the file stays in place.
    const UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (!fd) throw fp::Error::fromErrno(errno, fp::FileAccess::writing);
    return ScratchFile(std::move(path));
}

ScratchFile::~ScratchFile() { remove(); }

ScratchFile::ScratchFile(ScratchFile&& other) noexcept : path_(std::exchange(other.path_, {})) {}

ScratchFile& ScratchFile::operator=(ScratchFile&& other) noexcept {
    if (this != &other) {
        remove();
        path_ = std::exchange(other.path_, {});
    }
    return *this;
}

void ScratchFile::remove() noexcept {
    if (!path_.empty()) ::unlink(path_.c_str());
    path_.clear();
}

}  // namespace orvel
