#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/index/item_index.h"
#include "core/model/space.h"
#include "core/recents/recent_entry.h"

namespace orvel::app {

// What the application shows from the index file.
struct IndexSummary {
    std::vector<RecentEntry> recents;  // newest first
    std::map<Space, std::int64_t> counts;
    std::optional<std::string> accountEmail;

    bool operator==(const IndexSummary&) const = default;
};

inline constexpr std::size_t recentsLimit = 20;

// Live items (files and folders not in the trash) per space; a space without
// any has no entry.
[[nodiscard]] std::map<Space, std::int64_t> countsBySpace(const ItemIndex& index);

[[nodiscard]] IndexSummary summarize(const ItemIndex& index, const std::vector<std::string>& conflictLabels);

// Reads the index file at `file` into its summary; a missing or unusable file
// gives an empty one. Called on a worker, never on the GUI thread.
using IndexSummaryReader =
    std::function<IndexSummary(const std::filesystem::path& file, const std::vector<std::string>& conflictLabels)>;

// The summary of the index file, by the rules of ItemIndex::load.
[[nodiscard]] IndexSummary readIndexSummary(const std::filesystem::path& file,
                                            const std::vector<std::string>& conflictLabels);

// Reads the index file into a summary, and reads it again only when the file
// changed: the extension replaces it atomically, so the same identity, size and
// modification time mean the same contents. A 100,000-item file takes a good
// part of a second to load, and the model asks every 30 seconds. Thread-safe.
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
    std::optional<FileStamp> stamp_;
    std::shared_ptr<const IndexSummary> summary_;
    int reads_ = 0;
};

}  // namespace orvel::app
