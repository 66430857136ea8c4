/*
 * Creates or repairs a private 0700 folder, and prunes entries older than a cutoff. Both use
 * lstat, so a symbolic link is judged as a link. Both report failures as fp::Error.
 */
#include "platform/fileprovider/temporary_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "common/time/file_time.h"
#include "platform/fileprovider/error.h"
#include "platform/fileprovider/file_error.h"

namespace orvel::fp {
void preparePrivateFolder(const std::filesystem::path& folder) {
    // mkdir is tried first and the folder is inspected only on EEXIST, so there is no gap between
    // checking and creating.
    if (::mkdir(folder.c_str(), 0700) == 0) return;
    if (errno != EEXIST) throw Error::fromErrno(errno, FileAccess::writing);
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0) throw Error::fromErrno(errno, FileAccess::writing);
    if (!S_ISDIR(status.st_mode)) throw Error::cocoa(CocoaCode::fileWriteFileExists);
    // The 07777 mask also covers the setuid, setgid and sticky bits, so any of them forces a
    // chmod.
    if ((status.st_mode & 07777) != 0700 && ::chmod(folder.c_str(), 0700) != 0) {
        throw Error::fromErrno(errno, FileAccess::writing);
    }
}

std::size_t removeEntriesModifiedBefore(const std::filesystem::path& folder, Date cutoff) {
    std::size_t removed = 0;
    try {
        std::error_code missing;
        std::filesystem::directory_iterator entries(folder, missing);
        // The error_code form lets a missing folder return 0 instead of throwing.
        if (missing == std::errc::no_such_file_or_directory) return 0;
        if (missing) throw std::system_error(missing, "list " + folder.string());
        for (const std::filesystem::directory_entry& entry : entries) {
            struct stat status {};
            if (::lstat(entry.path().c_str(), &status) != 0) {
                if (errno == ENOENT) continue;  // Gone meanwhile.
                throw std::system_error(errno, std::generic_category(), "stat");
            }
            // An entry modified exactly at the cutoff is kept.
            if (dateOf(status.st_mtim) >= cutoff) continue;
            std::filesystem::remove_all(entry.path());
            ++removed;
        }
    } catch (const std::system_error& failure) {
        // filesystem_error from remove_all is a system_error too, so it is converted here as well.
        throw fileError(failure, FileAccess::writing);
    }
    return removed;
}

}  // namespace orvel::fp
