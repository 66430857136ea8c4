/*
 * Replaces files by writing a fresh temporary sibling and renaming it over the target, so readers
 * see either the old content or the new content whole. A TemporaryFile guard unlinks the temporary
 * file on any throw before the rename. Durability::disk adds an fsync of the file and its folder.
 * The readers read until end of file, and the private variant refuses links and anything but a
 * regular file.
 */
#include "common/files/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <random>
#include <system_error>

#include "common/files/unique_fd.h"

namespace orvel {
namespace {

[[noreturn]] void fail(int error, const std::string& what) {
    throw std::system_error(error, std::generic_category(), what);
}

// A name no other writer in any process picks at the same moment; O_EXCL
// catches the rest.
std::filesystem::path temporarySibling(const std::filesystem::path& target) {
    // The process id, a shared counter and a random suffix keep names apart across threads and
    // processes, and the leading dot hides the file from plain listings.
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::string name = "." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                       std::to_string(counter.fetch_add(1)) + "-" + std::to_string(random() & 0xFFFFFF);
    return target.parent_path() / name;
}

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // write may take fewer bytes than it is given; the loop resumes after the part already
        // written.
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            fail(errno, "write");
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// Removes the temporary file unless the rename has taken it over.
class TemporaryFile {
public:
    explicit TemporaryFile(std::filesystem::path path) : path_(std::move(path)) {}
    ~TemporaryFile() {
        // This runs on every exception after creation; after commit the path names the renamed
        // target, so unlinking it would delete the new file.
        if (!committed_) ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::filesystem::path& path() const { return path_; }
    void commit() { committed_ = true; }

private:
    std::filesystem::path path_;
    bool committed_ = false;
};

void syncFolder(const std::filesystem::path& folder) {
    // An empty parent path means the target lies in the working folder.
    UniqueFd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) ::fsync(fd.get());  // Best effort: the rename itself already happened.
}

}  // namespace

void replaceFileAtomically(const std::filesystem::path& target, std::string_view bytes, mode_t mode,
                           Durability durability) {
    UniqueFd fd;
    std::filesystem::path path;
    // O_EXCL fails with EEXIST when the name is taken, and a fresh name is then tried; the loop
    // gives up after nine attempts (0 to 8) or at once on any other error.
    for (int attempt = 0; !fd; ++attempt) {
        path = temporarySibling(target);
        fd = UniqueFd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
        if (!fd && (errno != EEXIST || attempt == 8)) fail(errno, "create " + path.string());
    }
    TemporaryFile temporary(path);
    // fchmod sets the exact mode, which the mode given to open would have narrowed by the umask.
    if (::fchmod(fd.get(), mode) != 0) fail(errno, "chmod");
    writeAll(fd.get(), bytes);
    // Flushing before the rename means the target name never points at bytes that are not yet on
    // disk.
    if (durability == Durability::disk && ::fsync(fd.get()) != 0) fail(errno, "fsync");
    // close can report a delayed write error, so it is checked before the rename makes the file
    // visible.
    if (fd.close() != 0) fail(errno, "close");
    if (::rename(temporary.path().c_str(), target.c_str()) != 0) fail(errno, "rename to " + target.string());
    temporary.commit();
    // The folder is flushed so that the rename itself, not only the data, survives a power cut.
    if (durability == Durability::disk) syncFolder(target.parent_path());
}

void flushToDisk(const std::filesystem::path& file) {
    const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd) fail(errno, "open " + file.string());
    if (::fsync(fd.get()) != 0) fail(errno, "fsync " + file.string());
    syncFolder(file.parent_path());
}

namespace {

std::optional<std::string> readOpened(const UniqueFd& fd, const std::filesystem::path& path) {
    std::string content;
    char buffer[16384];
    for (;;) {
        ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) continue;
            fail(errno, "read " + path.string());
        }
        // read returns 0 only at end of file; until then each chunk is appended to the content.
        if (count == 0) return content;
        content.append(buffer, static_cast<std::size_t>(count));
    }
}

}  // namespace

std::optional<std::string> readFileIfPresent(const std::filesystem::path& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) {
        // Only a missing file counts as absent; every other open failure throws.
        if (errno == ENOENT) return std::nullopt;
        fail(errno, "open " + path.string());
    }
    return readOpened(fd, path);
}

std::optional<std::string> readPrivateFileIfPresent(const std::filesystem::path& path) {
    // O_NONBLOCK lets the open of a FIFO return at once instead of waiting for a writer; the fstat
    // check below then refuses it.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!fd) {
        if (errno == ENOENT) return std::nullopt;
        fail(errno, "open " + path.string());
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) fail(errno, "look at " + path.string());
    if (!S_ISREG(status.st_mode)) fail(EINVAL, path.string() + " is not a regular file");
    return readOpened(fd, path);
}

}  // namespace orvel
