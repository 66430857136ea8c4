#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Tests: tests/common/files/private_files_test.cpp.
namespace orvel {

// How far a replacement of a file is made safe. `disk`: the bytes and the
// folder are flushed, so a power cut keeps the new file. `process`: the
// replacement is atomic only, which no crash or kill of a process can tear
// (the kernel keeps what was written); for small files written very often,
// whose writers flush them when asked to (see flushToDisk).
enum class Durability { disk, process };

// Replaces `target` with `bytes` so that a reader in another process sees
// either the old file or the whole new one: the bytes go to a fresh temporary
// file in the same folder and are renamed over the target (flushed first as
// `durability` says). The temporary file is removed on every failure. Throws
// std::system_error.
void replaceFileAtomically(const std::filesystem::path& target, std::string_view bytes, mode_t mode = 0600,
                           Durability durability = Durability::disk);

// Flushes the file and the folder that names it to disk. Throws std::system_error.
void flushToDisk(const std::filesystem::path& file);

// The whole content of a regular file; none when it does not exist. Other
// failures (a folder, no permission) throw std::system_error.
[[nodiscard]] std::optional<std::string> readFileIfPresent(const std::filesystem::path& path);

// The same for a private state file of the programs: a symbolic link in its
// place is not followed (ELOOP), and anything but a regular file (a FIFO, a
// device) is refused (EINVAL) without waiting on it.
[[nodiscard]] std::optional<std::string> readPrivateFileIfPresent(const std::filesystem::path& path);

}  // namespace orvel
