#pragma once

#include <filesystem>
#include <string_view>

namespace orvel::host {

// The file system type the kernel lists for our mounts ("fuse." and the subtype).
inline constexpr std::string_view mountFileSystemType = "fuse.orvel-drive";

// Whether /proc/self/mountinfo lists a mount of ours at `folder` (absolute).
[[nodiscard]] bool isOurMount(const std::filesystem::path& folder);

// A mount whose process died (killed, crashed) stays in the mount table, and
// every access to it fails with ENOTCONN until it is unmounted. When
// `folder` is such a dead mount of ours, unmounts it lazily with
// `fusermount3 -u -z` (found on PATH, run without a shell) and answers true;
// false when there was nothing to recover. A dead mount of someone else is
// left alone. Throws HostError when the unmount fails.
bool recoverStaleMount(const std::filesystem::path& folder);

}  // namespace orvel::host
