#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace orvel::host {

// The mount's downloaded file contents: one private file (0600) per item in
// a 0700 folder. Files are named by the identifier's bytes in hex, so no
// service identifier becomes part of a path unchecked. Which version each
// file holds is kept for this run only; the size cap with eviction of the
// least recently used clean files, and dirty files that survive a restart,
// come with writing through the mount. Thread-safe.
class ContentCache {
public:
    // Creates `folder` (0700) when missing. Failures throw fp::Error.
    explicit ContentCache(std::filesystem::path folder);

    [[nodiscard]] std::filesystem::path fileOf(std::string_view identifier) const;
    // Whether the item's file holds its contents at `contentVersion`.
    [[nodiscard]] bool holds(std::string_view identifier, std::string_view contentVersion) const;
    // Takes the downloaded `file` (gone afterwards, also on failure) as the
    // item's contents at `contentVersion`. Failures throw fp::Error.
    void store(std::string_view identifier, const std::string& contentVersion, const std::filesystem::path& file);
    // Drops the item's file, when there is one, and what version it held.
    // Someone who moved the file away first keeps it. Failures throw fp::Error.
    void forget(std::string_view identifier);

private:
    std::filesystem::path folder_;
    mutable std::mutex mutex_;
    std::map<std::string, std::string, std::less<>> versions_;
};

}  // namespace orvel::host
