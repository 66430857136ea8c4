#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/files/unique_fd.h"

namespace orvel {

// The file a download is written to: an exclusive, private (0600) temporary
// file in the target folder, which becomes the result under a fresh random
// name only when the whole body arrived. Every other way out removes it, so
// a failed or cancelled download leaves nothing behind. Local failures throw
// fp::Error from their errno.
class DownloadFile {
public:
    explicit DownloadFile(const std::filesystem::path& folder);
    ~DownloadFile();
    DownloadFile(const DownloadFile&) = delete;
    DownloadFile& operator=(const DownloadFile&) = delete;

    void write(std::string_view chunk);
    [[nodiscard]] std::uint64_t writtenBytes() const noexcept { return written_; }

    // Closes the file and renames it to a fresh upper-case UUID in the folder;
    // returns its path. The temporary file is gone afterwards, also on failure.
    [[nodiscard]] std::filesystem::path keep();

private:
    std::filesystem::path folder_;
    // The folder as opened once: the file is created, renamed and removed in
    // that folder even if its path is changed meanwhile.
    UniqueFd folderFd_;
    std::string temporaryName_;
    UniqueFd file_;
    std::uint64_t written_ = 0;
    bool present_ = false;
};

}  // namespace orvel
