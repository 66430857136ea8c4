#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Orvel_Drive/model/index_summary.h"

namespace orvel::app {

// Reads the index file at `file` into its summary; a missing or unusable file
// gives an empty one.
using IndexSummaryReader =
    std::function<IndexSummary(const std::filesystem::path& file, const std::vector<std::string>& conflictLabels)>;

// Reads the index file into a summary, and reads it again only when the file
// changed: the extension replaces it atomically, so the same identity, size and
// modification time mean the same contents. A 500,000-item file takes a good
// part of a second to parse, and the model asks every 30 seconds. Thread-safe.
// Tests: tests/Orvel_Drive/model/index_summary_test.cpp.
class IndexSummaryCache {
public:
    IndexSummaryCache(std::filesystem::path file, std::vector<std::string> conflictLabels,
                      IndexSummaryReader read = readIndexSummary);

    // A missing or unreadable file gives an empty summary.
    [[nodiscard]] std::shared_ptr<const IndexSummary> load();

    // How many times the file was really read; for tests and benchmarks.
    [[nodiscard]] int reads() const;

private:
    struct FileStamp {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        std::int64_t modifiedNanoseconds = 0;
        bool operator==(const FileStamp&) const = default;
    };
    [[nodiscard]] std::optional<FileStamp> stamp() const;

    const std::filesystem::path file_;
    const std::vector<std::string> labels_;
    const IndexSummaryReader read_;
    mutable std::mutex mutex_;
    // Guarded by mutex_.
    std::optional<FileStamp> stamp_;
    std::shared_ptr<const IndexSummary> summary_;
    int reads_ = 0;
};

}  // namespace orvel::app
