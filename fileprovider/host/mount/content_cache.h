#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace orvel::host {

// The mount's downloaded file contents: one private file (0600) per item in
// a 0700 folder. Files are named by the identifier's bytes in hex, so no
// service identifier becomes part of a path unchecked. Which version each
// file holds is kept in a small index file beside them (written atomically),
// so a restart serves what it downloaded before; files the index does not
// name are removed when the cache opens. Only clean copies live here (local
// edits are kept elsewhere), so evicting one never loses anything: when the
// files together pass the capacity, the least recently used go first, never
// the one stored last. Thread-safe.
class ContentCache {
public:
    // Large enough for the big files people open (videos, disk images) and a
    // working set of documents, small enough next to a laptop's disk.
    static constexpr std::uint64_t defaultCapacity = std::uint64_t{10} << 30;

    // Creates `folder` (0700) when missing and takes up what the index names.
    // Failures throw fp::Error.
    explicit ContentCache(std::filesystem::path folder, std::uint64_t capacity = defaultCapacity);
    // Keeps the order of use for the next run.
    ~ContentCache();
    ContentCache(const ContentCache&) = delete;
    ContentCache& operator=(const ContentCache&) = delete;

    [[nodiscard]] std::filesystem::path fileOf(std::string_view identifier) const;
    // Whether the item's file holds its contents at `contentVersion`; a yes
    // counts as a use of the file.
    [[nodiscard]] bool holds(std::string_view identifier, std::string_view contentVersion) const;
    // Takes the downloaded `file` (gone afterwards, also on failure) as the
    // item's contents at `contentVersion`, then evicts while over capacity.
    // Failures throw fp::Error.
    void store(std::string_view identifier, const std::string& contentVersion, const std::filesystem::path& file);
    // Drops the item's file, when there is one, and what version it held.
    // Someone who moved the file away first keeps it. Failures throw fp::Error.
    void forget(std::string_view identifier);

    // The items that have contents here.
    [[nodiscard]] std::vector<std::string> identifiers() const;
    // What their files take together.
    [[nodiscard]] std::uint64_t storedBytes() const;

private:
    struct Entry {
        std::string version;
        std::uint64_t size = 0;
        std::uint64_t lastUse = 0;  // a running count: higher is more recent
    };

    [[nodiscard]] std::filesystem::path indexFile() const { return folder_ / "index.json"; }
    // Reads the index and removes every file it does not vouch for. Requires the lock.
    void takeUp();
    // Evicts least recently used entries but `kept` while over capacity. Requires the lock.
    void evict(std::string_view kept);
    // Rewrites the index. Requires the lock. Throws fp::Error.
    void saveIndex() const;

    std::filesystem::path folder_;
    std::uint64_t capacity_;
    mutable std::mutex mutex_;
    mutable std::map<std::string, Entry, std::less<>> entries_;
    mutable std::uint64_t uses_ = 0;
    std::uint64_t storedBytes_ = 0;
};

}  // namespace orvel::host
