#pragma once

#include <filesystem>

namespace orvel {

// A file that lives only as long as one operation: the empty contents of a
// new file, or a download kept for a moment. It is removed when its owner
// goes, on every path, a failure or a cancellation included.
class ScratchFile {
public:
    // A new empty file in `folder` (a private folder), named by a fresh random
    // UUID, created exclusively with mode 0600 and never through a symbolic
    // link. Throws fp::Error from the errno when it cannot be made.
    [[nodiscard]] static ScratchFile createEmpty(const std::filesystem::path& folder);

    // Takes over the existing file at `path`.
    explicit ScratchFile(std::filesystem::path path) noexcept : path_(std::move(path)) {}
    ~ScratchFile();
    ScratchFile(ScratchFile&& other) noexcept;
    ScratchFile& operator=(ScratchFile&& other) noexcept;
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const noexcept { return path_; }

private:
    void remove() noexcept;

    std::filesystem::path path_;  // empty once moved from
};

}  // namespace orvel
