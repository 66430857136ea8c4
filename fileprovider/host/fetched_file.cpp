/*
 * Places a downloaded file in a folder under a name that replaces nothing there. candidateName
 * builds the numbered names, and moveIntoFolder tries them in turn through a placing function.
 * That function starts as an atomic rename. It switches to a copy when the folder lies on another
 * file system, or to a hard link when the file system refuses the no-replace flag. A switch
 * retries the same attempt number; only a taken name moves on to the next one.
 */
#include "fileprovider/host/fetched_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>

#include "common/files/path_extension.h"
#include "common/files/unique_fd.h"
#include "platform/fileprovider/error.h"
#include "platform/fileprovider/safe_component.h"

namespace orvel::host {
namespace {

// The usual limit for one name on Linux file systems; candidateName trims the base so that base
// plus tail fits it.
constexpr std::size_t maxComponentBytes = 255;
// Bounds the name search: once this many candidates are taken, moveIntoFolder gives up.
constexpr int maxAttempts = 1000;
// Longer "extensions" are part of the name, not a type worth keeping.
constexpr std::size_t maxExtensionBytes = 32;

// UTF-8 continuation bytes have the form 10xxxxxx; cutting before one would split a character.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// taken means the target name exists and the next candidate is tried; the last two make
// moveIntoFolder change how it places the file.
enum class Placement { placed, taken, otherFileSystem, noReplaceUnsupported };

Placement renameWithoutReplacing(const std::filesystem::path& file, const std::filesystem::path& target) {
    // RENAME_NOREPLACE makes the rename fail with EEXIST instead of overwriting, in one step;
    // EINVAL or ENOSYS mean the kernel or file system lacks the flag.
    if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return Placement::placed;
    switch (errno) {
        case EEXIST: return Placement::taken;
        case EXDEV: return Placement::otherFileSystem;
        case EINVAL:
        case ENOSYS: return Placement::noReplaceUnsupported;
        default: throw fp::Error::fromErrno(errno, fp::FileAccess::writing);
    }
}

// A hard link never replaces its target either; the original goes afterwards.
Placement linkWithoutReplacing(const std::filesystem::path& file, const std::filesystem::path& target) {
    // Unlike a rename, a successful link leaves the source in place; the guard in moveIntoFolder
    // unlinks it.
    if (::link(file.c_str(), target.c_str()) == 0) return Placement::placed;
    switch (errno) {
        case EEXIST: return Placement::taken;
        case EXDEV: return Placement::otherFileSystem;
        default: throw fp::Error::fromErrno(errno, fp::FileAccess::writing);
    }
}

void copyContents(int from, int to) {
    std::array<char, 256 * 1024> buffer{};
    for (;;) {
        // A read of 0 bytes is the end of the file; an interrupted read is retried.
        const ssize_t read = ::read(from, buffer.data(), buffer.size());
        if (read < 0 && errno == EINTR) continue;
        if (read < 0) throw fp::Error::fromErrno(errno, fp::FileAccess::reading);
        if (read == 0) return;
        // write may take fewer bytes than asked, so the loop continues from the count already
        // written.
        for (ssize_t written = 0; written < read;) {
            const ssize_t count = ::write(to, buffer.data() + written, static_cast<std::size_t>(read - written));
            if (count < 0 && errno == EINTR) continue;
            if (count < 0) throw fp::Error::fromErrno(errno, fp::FileAccess::writing);
            written += count;
        }
    }
}

Placement copyWithoutReplacing(const std::filesystem::path& file, const std::filesystem::path& target) {
    UniqueFd source(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!source) throw fp::Error::fromErrno(errno, fp::FileAccess::reading);
    // O_CREAT with O_EXCL fails with EEXIST when the name exists, the same no-replace rule as the
    // rename; O_NOFOLLOW refuses a link at either end.
    UniqueFd copy(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!copy) {
        if (errno == EEXIST) return Placement::taken;
        throw fp::Error::fromErrno(errno, fp::FileAccess::writing);
    }
    try {
        copyContents(source.get(), copy.get());
        // The copy is flushed, and close is checked, so a delayed write error fails the placement
        // instead of passing unnoticed.
        if (::fsync(copy.get()) != 0 || copy.close() != 0) throw fp::Error::fromErrno(errno, fp::FileAccess::writing);
    } catch (...) {
        ::unlink(target.c_str());
        throw;
    }
    return Placement::placed;
}

}  // namespace

// Example: "report.pdf" at attempt 3 splits into base "report" and extension "pdf" (3 bytes,
// within 32), giving "report (3).pdf". Attempt 1 returns the safe name as is.
std::string candidateName(std::string_view name, int attempt) {
    std::string safe = fp::safeComponent(name);
    if (attempt <= 1) return safe;
    std::string_view base = safe;
    std::string_view extension = pathExtension(safe);
    if (!extension.empty() && extension.size() <= maxExtensionBytes) {
        // The extra byte removes the dot. When the extension is too long or absent, it stays in
        // the base and the tail has none.
        base.remove_suffix(extension.size() + 1);
    } else {
        extension = {};
    }
    std::string tail = " (" + std::to_string(attempt) + ")";
    if (!extension.empty()) tail += "." + std::string(extension);
    // Example: a 300-byte base with tail " (2)" (4 bytes) gives cut 251, which then steps back to
    // the start of a character; a base that fits is never moved back.
    std::size_t cut = std::min(base.size(), maxComponentBytes - tail.size());
    while (cut > 0 && cut < base.size() && isContinuationByte(base[cut])) --cut;
    return std::string(base.substr(0, cut)) + tail;
}

std::filesystem::path moveIntoFolder(const std::filesystem::path& file, const std::filesystem::path& folder,
                                     std::string_view name) {
    // Whatever happens, the downloaded file does not stay where it was.
    struct RemoveOriginal {
        const std::filesystem::path& file;
        // Unlinks on return and on throw; after a successful rename the path is already gone and
        // the call just fails.
        ~RemoveOriginal() { ::unlink(file.c_str()); }
    } removeOriginal{file};

    Placement (*place)(const std::filesystem::path&, const std::filesystem::path&) = renameWithoutReplacing;
    for (int attempt = 1; attempt <= maxAttempts;) {
        std::filesystem::path target = folder / candidateName(name, attempt);
        // Only taken advances the attempt; a strategy change retries the same name, so the loop
        // ends by placing, by throwing, or after maxAttempts taken names.
        switch (place(file, target)) {
            case Placement::placed: return target;
            case Placement::taken: ++attempt; break;
            case Placement::otherFileSystem: place = copyWithoutReplacing; break;
            case Placement::noReplaceUnsupported: place = linkWithoutReplacing; break;
        }
    }
    throw fp::Error::cocoa(fp::CocoaCode::fileWriteFileExists);
}

}  // namespace orvel::host
