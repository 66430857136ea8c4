#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvel::host {

// The mount's downloaded file contents: one private file (0600) per item in
// a 0700 folder, named by the identifier's and the version's bytes in hex
// (<id>.<version>.contents), so no service identifier becomes part of a path
// unchecked and a file's name alone says which version it holds: a file is
// only ever renamed into place whole, so a restart serves what it finds
// (files of any other form are removed). The order of use, for eviction, is
// kept in a small index file beside them, written when asked (`saveOrder`)
// and when the cache goes: losing it loses only that order. Only clean
// copies live here (local edits are kept elsewhere), so evicting one never
// loses anything: when the files together pass the capacity, the least
// recently used go first, never the one stored last. Thread-safe.
class ContentCache {
public:
    // Large enough for the big files people open (videos, disk images) and a
    // working set of documents, small enough next to a laptop's disk.
    static constexpr std::uint64_t defaultCapacity = std::uint64_t{10} << 30;

    // Creates `folder` (0700) when missing and takes up the files there.
    // Failures throw fp::Error.
    explicit ContentCache(std::filesystem::path folder, std::uint64_t capacity = defaultCapacity);
    // Keeps the order of use for the next run.
    ~ContentCache();
    ContentCache(const ContentCache&) = delete;
    ContentCache& operator=(const ContentCache&) = delete;

    // The file of the item's contents at `contentVersion`, which counts as a
    // use of it; none when the cache does not hold that version.
    [[nodiscard]] std::optional<std::filesystem::path> fileHolding(std::string_view identifier,
                                                                   std::string_view contentVersion) const;
    [[nodiscard]] bool holds(std::string_view identifier, std::string_view contentVersion) const {
        return fileHolding(identifier, contentVersion).has_value();
    }
    // Takes the downloaded `file` (gone afterwards, also on failure) as the
    // item's contents at `contentVersion`, drops an older version's file,
    // then evicts while over capacity. Failures throw fp::Error.
    void store(std::string_view identifier, const std::string& contentVersion, const std::filesystem::path& file);
    // Drops the item's file, when there is one. Someone who moved the file
    // away first keeps it. Failures throw fp::Error.
    void forget(std::string_view identifier);

    // The items that have contents here.
    [[nodiscard]] std::vector<std::string> identifiers() const;
    // What their files take together.
    [[nodiscard]] std::uint64_t storedBytes() const;
    // Writes the order of use when it changed since the last write. Failures throw fp::Error.
    void saveOrder();

private:
    struct Entry {
        std::string version;
        std::uint64_t size = 0;
        std::uint64_t lastUse = 0;  // a running count: higher is more recent
    };

    [[nodiscard]] std::filesystem::path fileOf(std::string_view identifier, std::string_view version) const;
    [[nodiscard]] std::filesystem::path indexFile() const { return folder_ / "index.json"; }
    // Takes up the files of the folder with the order the index kept; removes
    // every other file. Requires the lock.
    void takeUp();
    // Evicts least recently used entries but `kept` while over capacity. Requires the lock.
    void evict(std::string_view kept);
    // Requires the lock.
    void dropEntry(std::map<std::string, Entry, std::less<>>::iterator entry);

    const std::filesystem::path folder_;
    const std::uint64_t capacity_;
    mutable std::mutex mutex_;
    // Guarded by mutex_ (reads count as uses, hence mutable).
    mutable std::map<std::string, Entry, std::less<>> entries_;
    mutable std::uint64_t uses_ = 0;
    std::uint64_t storedBytes_ = 0;
    // The count of uses when the order was last written.
    std::uint64_t savedUses_ = 0;
};

}  // namespace orvel::host
