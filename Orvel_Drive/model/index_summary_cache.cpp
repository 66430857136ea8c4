#include "Orvel_Drive/model/index_summary_cache.h"

#include <sys/stat.h>

namespace orvel::app {

IndexSummaryCache::IndexSummaryCache(std::filesystem::path file, std::vector<std::string> conflictLabels,
                                     IndexSummaryReader read)
    : file_(std::move(file)), labels_(std::move(conflictLabels)), read_(std::move(read)) {}

std::optional<IndexSummaryCache::FileStamp> IndexSummaryCache::stamp() const {
    struct stat status {};
    if (::stat(file_.c_str(), &status) != 0) return std::nullopt;
    return FileStamp{
        .device = static_cast<std::uint64_t>(status.st_dev),
        .inode = static_cast<std::uint64_t>(status.st_ino),
        .size = static_cast<std::int64_t>(status.st_size),
        .modifiedNanoseconds = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 +
                               static_cast<std::int64_t>(status.st_mtim.tv_nsec),
    };
}

std::shared_ptr<const IndexSummary> IndexSummaryCache::load() {
    std::lock_guard lock(mutex_);
    std::optional<FileStamp> now = stamp();
    if (summary_ && now && now == stamp_) return summary_;
    // Stamped before reading: a file replaced meanwhile differs at the next call.
    stamp_ = now;
    if (!now) {
        summary_ = std::make_shared<const IndexSummary>();
        return summary_;
    }
    ++reads_;
    // Nothing stands for the new file until it is read: a read that fails is
    // tried again at the next call.
    summary_.reset();
    summary_ = std::make_shared<const IndexSummary>(read_(file_, labels_));
    return summary_;
}

int IndexSummaryCache::reads() const {
    std::lock_guard lock(mutex_);
    return reads_;
}

}  // namespace orvel::app
