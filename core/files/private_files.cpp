#include "core/files/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "core/files/file_descriptor.h"

namespace orvel::PrivateFiles {
namespace {

[[noreturn]] void fail(int error, const std::string& what) {
    throw std::system_error(error, std::generic_category(), what);
}

// Removes the temporary file unless the rename has consumed it.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    const std::string& path() const { return path_; }
    void renamed() { path_.clear(); }

private:
    std::string path_;
};

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            fail(errno, "writing a temporary file");
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// Makes the rename itself durable; a folder that cannot be synced (some file
// systems refuse) does not undo a replacement that has already happened.
void syncFolder(const std::filesystem::path& folder) {
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) ::fsync(fd.get());
}

}  // namespace

void createFolders(const std::filesystem::path& folder) {
    if (folder.empty()) return;
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) {
        if (!S_ISDIR(info.st_mode)) fail(ENOTDIR, "creating folder " + folder.string());
        return;
    }
    if (folder.has_parent_path() && folder.parent_path() != folder) createFolders(folder.parent_path());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) fail(errno, "creating folder " + folder.string());
}

void replace(const std::filesystem::path& target, std::string_view bytes) {
    // Hidden, beside the target: a rename never crosses file systems.
    std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    // mkostemp opens with O_CREAT | O_EXCL and mode 0600: it never follows a
    // planted link and never reuses an existing file.
    FileDescriptor fd(::mkostemp(pattern.data(), O_CLOEXEC | O_NOFOLLOW));
    if (!fd) fail(errno, "creating a temporary file beside " + target.filename().string());
    TemporaryFile temporary(pattern);

    writeAll(fd.get(), bytes);
    if (::fsync(fd.get()) != 0) fail(errno, "flushing a temporary file");
    if (!fd.close()) fail(errno, "closing a temporary file");
    if (::rename(temporary.path().c_str(), target.c_str()) != 0) fail(errno, "replacing " + target.filename().string());
    temporary.renamed();
    syncFolder(target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path());
}

std::optional<simdjson::padded_string> readPadded(const std::filesystem::path& file) {
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return std::nullopt;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;

    // The file is replaced, never rewritten in place, so its size holds while it is open.
    const auto size = static_cast<std::size_t>(info.st_size);
    simdjson::padded_string buffer(size);
    if (size > 0 && buffer.data() == nullptr) return std::nullopt;
    std::size_t filled = 0;
    while (filled < size) {
        ssize_t got = ::read(fd.get(), buffer.data() + filled, size - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    if (filled < size) return simdjson::padded_string(buffer.data(), filled);
    return buffer;
}

}  // namespace orvel::PrivateFiles
