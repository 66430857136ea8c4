#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/time/date.h"
#include "platform/fileprovider/progress.h"

namespace orvel::fp {

// The two kinds of file operation the platform keeps a global progress for.
enum class FileOperationKind { uploading, downloading };

// The platform's name of the kind.
[[nodiscard]] std::string_view rawValue(FileOperationKind kind) noexcept;

// What a host reports of its running transfers of one kind.
struct TransferFigures {
    std::int64_t totalBytes = 0;
    std::int64_t completedBytes = 0;
    std::int64_t totalFiles = 0;
    std::int64_t completedFiles = 0;

    bool operator==(const TransferFigures&) const = default;
};

// The content of a domain's progress.json: both kinds, and when the host wrote
// them. A host rewrites it while transfers run, so an old report means a host
// that has stopped.
struct GlobalProgressReport {
    Date writtenAt;
    TransferFigures uploading;
    TransferFigures downloading;

    [[nodiscard]] const TransferFigures& figures(FileOperationKind kind) const noexcept {
        return kind == FileOperationKind::uploading ? uploading : downloading;
    }
    bool operator==(const GlobalProgressReport&) const = default;
};

// How far a report's time may lie from now, either way, and still count: a
// clock stepped back must not keep a stopped host's last report alive.
inline constexpr std::chrono::seconds globalProgressFreshness{5};

[[nodiscard]] bool isCurrent(const GlobalProgressReport& report, Date now) noexcept;

[[nodiscard]] std::string encodeGlobalProgress(const GlobalProgressReport& report);

// The report in `file`; none when it is missing or cannot be decoded. Other
// read failures throw fp::Error.
[[nodiscard]] std::optional<GlobalProgressReport> readGlobalProgress(const std::filesystem::path& file);
// Replaces `file` atomically (mode 0600); failures throw fp::Error.
void writeGlobalProgress(const std::filesystem::path& file, const GlobalProgressReport& report);

// The global progress as the platform hands it out: bytes as its units and
// the file counts. A snapshot: it does not move on its own.
[[nodiscard]] std::shared_ptr<Progress> makeGlobalProgress(const TransferFigures& figures);

}  // namespace orvel::fp
