/*
 * Finds and clears a dead mount of this program: isOurMount scans /proc/self/mountinfo for the
 * folder with our file system type, and recoverStaleMount, only when stat fails with ENOTCONN and
 * the mount is ours, runs fusermount3 -u -z and waits for it.
 */
#include "fileprovider/host/mount/stale_mount.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fileprovider/host/host_error.h"

extern char** environ;

namespace orvel::host {
namespace {

// Undoes the kernel's octal escapes of mountinfo fields ("\040" for a space).
std::string unescaped(std::string_view field) {
    std::string text;
    for (std::size_t at = 0; at < field.size(); ++at) {
        // Needs all three characters after the backslash; "a\040b" gives 4*8 = 32, a space, and
        // the loop moves past the digits.
        if (field[at] == '\\' && at + 3 < field.size()) {
            const std::string_view digits = field.substr(at + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string_view::npos) {
                text += static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
                at += 3;
                continue;
            }
        }
        text += field[at];
    }
    return text;
}

int runFusermountLazily(const std::filesystem::path& folder) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Our stdout is the JSON channel; the helper's words stay off it.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // argv points into words, so words must outlive the spawn call.
    std::vector<std::string> words{"fusermount3", "-u", "-z", folder.string()};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = -1;
    const int error = ::posix_spawnp(&child, "fusermount3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return -1;
    int status = 0;
    // A signal's interruption means waiting again; any other wait error counts as failure.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    // A child killed by a signal gives -1, like a failed spawn, so the caller treats both as not
    // unmounted.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

bool isOurMount(const std::filesystem::path& folder) {
    std::ifstream table("/proc/self/mountinfo");
    for (std::string line; std::getline(table, line);) {
        // id parent device root mount-point options [optional fields] - type source super-options
        std::istringstream fields(line);
        std::string skipped;
        std::string point;
        // The fifth field is the mount point, still escaped; the type is read after the " - "
        // separator because the optional fields vary in number.
        fields >> skipped >> skipped >> skipped >> skipped >> point;
        const std::size_t separator = line.find(" - ");
        if (separator == std::string::npos) continue;
        std::istringstream tail(line.substr(separator + 3));
        std::string type;
        tail >> type;
        // An exact string match, so the folder must be spelled as the kernel lists it; an
        // unreadable table finds nothing.
        if (type == mountFileSystemType && unescaped(point) == folder.string()) return true;
    }
    return false;
}

bool recoverStaleMount(const std::filesystem::path& folder) {
    struct stat status {};
    // A reachable folder, or any other error, means there is no dead mount to recover.
    if (::stat(folder.c_str(), &status) == 0 || errno != ENOTCONN) return false;
    if (!isOurMount(folder)) return false;
    if (runFusermountLazily(folder) != 0) {
        throw HostError("the dead mount at " + folder.string() + " could not be unmounted (fusermount3 -u -z)");
    }
    return true;
}

}  // namespace orvel::host
