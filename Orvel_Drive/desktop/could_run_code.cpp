/*
 * Decides whether opening a file could run code. It checks the cheapest signs first and answers
 * true at the first one found. The order is the stat result, the file kind, the exec bits, the
 * suffix, the first four bytes, and then the content type guessed from the name and from the
 * content. Any step that cannot be done answers true. Only a directory, or a regular file that
 * passes every check, answers false.
 */
#include "Orvel_Drive/desktop/could_run_code.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QMimeDatabase>
#include <QMimeType>
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "common/files/path_extension.h"
#include "common/files/unique_fd.h"
#include "common/text/ascii.h"

namespace orvel::app {
namespace {

// Suffixes that the desktop hands to an interpreter, a loader, Wine or an
// installer rather than to a viewer.
constexpr std::string_view runnableSuffixes[] = {
    "desktop", "sh",  "bash", "zsh", "ksh", "csh",     "tcsh",       "fish", "command", "py",       "pyw",
    "pyc",     "pyo", "pl",   "pm",  "rb",  "lua",     "tcl",        "php",  "bat",     "cmd",      "com",
    "exe",     "msi", "ps1",  "vbs", "vbe", "wsf",     "scr",        "lnk",  "jar",     "appimage", "run",
    "bin",     "elf", "so",   "deb", "rpm", "flatpak", "flatpakref", "snap", "out"};

// Content types (or their ancestors) that run when opened.
constexpr std::string_view runnableTypes[] = {"application/x-executable", "application/x-pie-executable",
                                              "application/x-sharedlib",  "application/x-shellscript",
                                              "application/x-desktop",    "application/x-ms-dos-executable",
                                              "application/x-msdownload", "application/x-msi",
                                              "application/java-archive", "application/x-java-archive",
                                              "application/vnd.appimage", "application/x-iso9660-appimage",
                                              "application/x-deb",        "application/x-rpm"};

bool hasRunnableSuffix(const std::filesystem::path& path) {
    // The suffix is lowercased, so "Setup.EXE" matches "exe".
    std::string suffix = ascii::lowercased(pathExtension(path.filename().native()));
    return std::ranges::find(runnableSuffixes, suffix) != std::end(runnableSuffixes);
}

bool isRunnableType(const QMimeType& type) {
    if (!type.isValid()) return false;
    return std::ranges::any_of(runnableTypes, [&](std::string_view name) {
        // inherits also matches the type's ancestors, so a subtype of a listed type counts too.
        return type.inherits(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    });
}

// "#!" starts a script for the kernel; "\x7fELF" a native program or library.
bool startsLikeProgram(std::string_view head) {
    constexpr char elfMagic[] = {'\x7f', 'E', 'L', 'F'};
    // A view shorter than a magic prefix never matches it, but a two-byte file holding "#!" does.
    return head.starts_with("#!") || head.starts_with(std::string_view(elfMagic, sizeof elfMagic));
}

}  // namespace

bool couldRunCode(const std::filesystem::path& path) {
    struct stat status {};
    // stat follows symbolic links, so a link is judged by its target; a dangling link or an
    // unreadable path answers true.
    if (::stat(path.c_str(), &status) != 0) return true;
    if (S_ISDIR(status.st_mode)) return false;
    // Devices, FIFOs and sockets count as able to run code.
    if (!S_ISREG(status.st_mode)) return true;
    // One exec bit for owner, group or others is enough.
    if ((status.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0) return true;
    if (hasRunnableSuffix(path)) return true;

    // O_NONBLOCK and O_NOCTTY stop the open from blocking, or from taking a terminal, if the path
    // is no longer a regular file.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd) return true;
    std::array<char, 4> head{};
    // A single read of up to four bytes; a short read is judged on what arrived, and an empty file
    // passes this step.
    ssize_t got = ::read(fd.get(), head.data(), head.size());
    if (got < 0) return true;
    if (startsLikeProgram(std::string_view(head.data(), static_cast<std::size_t>(got)))) return true;

    QMimeDatabase types;
    QString name = QFile::decodeName(QByteArray::fromStdString(path.native()));
    // A runnable type from either guess counts. Example: a file named "notes.txt" whose content is
    // recognised as a shell script.
    return isRunnableType(types.mimeTypeForFile(name, QMimeDatabase::MatchExtension)) ||
           isRunnableType(types.mimeTypeForFile(name, QMimeDatabase::MatchContent));
}

}  // namespace orvel::app
