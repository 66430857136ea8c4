#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvel {

// Replaces `target` with `bytes` so that a reader in another process sees
// either the old file or the whole new one: the bytes go to a fresh temporary
// file in the same folder, are flushed to disk and renamed over the target.
// The temporary file is removed on every failure. Throws std::system_error.
void replaceFileAtomically(const std::filesystem::path& target, std::string_view bytes, mode_t mode = 0600);

// The whole content of a regular file; none when it does not exist. Other
// failures (a folder, no permission) throw std::system_error.
[[nodiscard]] std::optional<std::string> readFileIfPresent(const std::filesystem::path& path);

// The same for a private state file of the programs: a symbolic link in its
// place is not followed (ELOOP), and anything but a regular file (a FIFO, a
// device) is refused (EINVAL) without waiting on it.
[[nodiscard]] std::optional<std::string> readPrivateFileIfPresent(const std::filesystem::path& path);

}  // namespace orvel
