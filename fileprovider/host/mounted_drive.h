#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fileprovider/host/content_cache.h"
#include "fileprovider/host/host_commands.h"
#include "fileprovider/host/replica_table.h"

namespace orvel::host {

// What the mount answers, apart from the kernel's interface: paths are the
// kernel's ("/" is the root of the mount), answers are 0 or -errno. Listings
// and attributes come from the replica table alone; only opening a file
// whose contents are not cached waits, for the download. Thread-safe: the
// kernel's requests come on several threads.
class MountedDrive {
public:
    // Downloads an item's contents (see HostCommands::fetchContents).
    using Fetch = std::function<HostCommands::Contents(const fp::ItemIdentifier&)>;

    MountedDrive(ReplicaTable table, ContentCache& cache, Fetch fetch);

    // Takes reported changes into the table.
    void apply(const std::vector<ReplicaEntry>& updated, const std::vector<fp::ItemIdentifier>& deleted);
    // A copy of the table as it is now (to store it).
    [[nodiscard]] ReplicaTable table() const;
    // Moves on with every change of the table, so that whoever stores it
    // (and the path map) knows when to do so again.
    [[nodiscard]] std::uint64_t generation() const;

    // The item's entry as the table has it now.
    [[nodiscard]] std::optional<ReplicaEntry> entry(std::string_view identifier) const;
    // The item at `path` (the kernel's form), if the table knows one.
    [[nodiscard]] std::optional<fp::ItemIdentifier> identifierAt(std::string_view path) const;

    [[nodiscard]] int attributes(std::string_view path, struct stat& status) const;
    // The folder's entries by local name with their attributes.
    [[nodiscard]] int list(std::string_view path, std::vector<std::pair<std::string, struct stat>>& entries) const;
    // A descriptor of the cached contents for reading; the caller closes it.
    // Writing is refused (EROFS) until local edits are sent back.
    [[nodiscard]] int openForReading(std::string_view path, int flags);

private:
    [[nodiscard]] struct stat statusOf(const ReplicaEntry& entry) const;

    mutable std::mutex mutex_;
    ReplicaTable table_;
    std::uint64_t generation_ = 0;
    ContentCache& cache_;
    Fetch fetch_;
    uid_t owner_;
    gid_t group_;
};

// The errno of an extension's error. Only the cases the read-only mount
// meets; the full table comes with writing.
[[nodiscard]] int errnoOf(const fp::Error& error);

}  // namespace orvel::host
