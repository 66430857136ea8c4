#include "fileprovider/download_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/crypto/random_uuid.h"
#include "platform/fileprovider/error.h"

namespace orvel {
namespace {

[[noreturn]] void throwWriteError(int error) { throw fp::Error::fromErrno(error, fp::FileAccess::writing); }

}  // namespace

DownloadFile::DownloadFile(const std::filesystem::path& folder)
    : folder_(folder), folderFd_(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {
    if (!folderFd_) throwWriteError(errno);
    // Hidden while it grows; the host purges leftovers of a killed process.
    temporaryName_ = ".download-" + randomUUID();
    file_ = UniqueFd(::openat(folderFd_.get(), temporaryName_.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (!file_) throwWriteError(errno);
    present_ = true;
}

DownloadFile::~DownloadFile() {
    file_.reset();
    if (present_) ::unlinkat(folderFd_.get(), temporaryName_.c_str(), 0);
}

void DownloadFile::write(std::string_view chunk) {
    while (!chunk.empty()) {
        const ssize_t done = ::write(file_.get(), chunk.data(), chunk.size());
        if (done < 0) {
            if (errno == EINTR) continue;
            throwWriteError(errno);
        }
        chunk.remove_prefix(static_cast<std::size_t>(done));
        written_ += static_cast<std::uint64_t>(done);
    }
}

std::filesystem::path DownloadFile::keep() {
    // A failed close can mean the last bytes never reached the file.
    if (file_.close() != 0) throwWriteError(errno);
    const std::string name = randomUUID();
    // 122 random bits: the name is fresh without asking the folder first.
    if (::renameat(folderFd_.get(), temporaryName_.c_str(), folderFd_.get(), name.c_str()) != 0) throwWriteError(errno);
    present_ = false;
    return folder_ / name;
}

}  // namespace orvel
