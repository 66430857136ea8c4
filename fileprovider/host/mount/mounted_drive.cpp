#include "fileprovider/host/mount/mounted_drive.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace orvel::host {
namespace {

timespec timeOf(const std::optional<Date>& date) {
    if (!date) return timespec{};
    const double seconds = secondsSince1970(*date);
    const auto whole = static_cast<time_t>(seconds);
    return timespec{whole, static_cast<long>((seconds - static_cast<double>(whole)) * 1e9)};
}

}  // namespace

MountedDrive::MountedDrive(ReplicaTable table, ContentCache& cache, Fetch fetch)
    : table_(std::move(table)), cache_(cache), fetch_(std::move(fetch)), owner_(::getuid()), group_(::getgid()) {}

void MountedDrive::apply(const std::vector<ReplicaEntry>& updated, const std::vector<fp::ItemIdentifier>& deleted) {
    std::lock_guard lock(mutex_);
    // An item with an edit not yet sent stays: the edit goes out first (and
    // re-creates the item when the service no longer has it). New files are
    // in no report of the service at all.
    std::vector<fp::ItemIdentifier> gone;
    for (const fp::ItemIdentifier& identifier : deleted) {
        if (!isLocalIdentifier(identifier) && !editOf(identifier)) gone.push_back(identifier);
    }
    applyLocked(updated, gone);
}

void MountedDrive::applyLocked(const std::vector<ReplicaEntry>& updated,
                               const std::vector<fp::ItemIdentifier>& deleted) {
    if (table_.apply(updated, deleted)) ++generation_;
}

std::uint64_t MountedDrive::generation() const {
    std::lock_guard lock(mutex_);
    return generation_;
}

ReplicaTable MountedDrive::table() const {
    std::lock_guard lock(mutex_);
    return table_;
}

struct stat MountedDrive::statusOf(const ReplicaEntry& entry) const {
    struct stat status {};
    status.st_uid = owner_;
    status.st_gid = group_;
    const mode_t writable = editsAllowed() ? 0200 : 0;
    if (entry.isFolder) {
        status.st_mode = S_IFDIR | 0500 | writable;
        status.st_nlink = 2;
    } else {
        status.st_mode = S_IFREG | 0400 | writable;
        status.st_nlink = 1;
        status.st_size = entry.size;
    }
    status.st_mtim = timeOf(entry.modified);
    // An edited file is what its local file holds.
    if (const std::shared_ptr<Edit> edit = entry.isFolder ? nullptr : editOf(entry.identifier)) {
        struct stat local {};
        if (::stat(journal_->fileOf(edit->key).c_str(), &local) == 0) {
            status.st_size = local.st_size;
            status.st_mtim = local.st_mtim;
        }
    }
    status.st_blocks = (status.st_size + 511) / 512;
    status.st_ctim = status.st_mtim;
    status.st_atim = status.st_mtim;
    return status;
}

std::optional<ReplicaEntry> MountedDrive::entry(std::string_view identifier) const {
    std::lock_guard lock(mutex_);
    const ReplicaEntry* found = table_.find(identifier);
    if (!found) return std::nullopt;
    return *found;
}

bool MountedDrive::hasChildren(std::string_view identifier) const {
    std::lock_guard lock(mutex_);
    return table_.hasChildren(identifier);
}

std::optional<fp::ItemIdentifier> MountedDrive::identifierAt(std::string_view path) const {
    std::lock_guard lock(mutex_);
    const ReplicaEntry* entry = table_.findPath(std::filesystem::path(path));
    if (!entry) return std::nullopt;
    return entry->identifier;
}

int MountedDrive::attributes(std::string_view path, struct stat& status) const {
    std::lock_guard lock(mutex_);
    const ReplicaEntry* entry = table_.findPath(std::filesystem::path(path));
    if (!entry) return -ENOENT;
    status = statusOf(*entry);
    return 0;
}

int MountedDrive::list(std::string_view path, std::vector<std::pair<std::string, struct stat>>& entries) const {
    std::lock_guard lock(mutex_);
    const ReplicaEntry* folder = table_.findPath(std::filesystem::path(path));
    if (!folder) return -ENOENT;
    if (!folder->isFolder) return -ENOTDIR;
    for (const ReplicaEntry* child : table_.children(folder->identifier)) {
        entries.emplace_back(child->localName, statusOf(*child));
    }
    return 0;
}

int MountedDrive::openForReading(std::string_view path, int flags) {
    if ((flags & O_ACCMODE) != O_RDONLY) return -EROFS;
    ReplicaEntry entry;
    {
        std::lock_guard lock(mutex_);
        const ReplicaEntry* found = table_.findPath(std::filesystem::path(path));
        if (!found) return -ENOENT;
        if (found->isFolder) return -EISDIR;
        entry = *found;
        // Local edits are read as they are, before they reach the service.
        if (const std::shared_ptr<Edit> edit = editOf(entry.identifier)) {
            const int descriptor = ::open(journal_->fileOf(edit->key).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            return descriptor < 0 ? -errno : descriptor;
        }
    }
    // Downloaded outside the lock: listings go on meanwhile.
    if (!cache_.holds(entry.identifier, entry.version.contentVersion)) {
        try {
            ExtensionClient::Contents fetched = fetch_(entry.identifier);
            const ReplicaEntry reported = replicaEntryOf(*fetched.item);
            cache_.store(entry.identifier, reported.version.contentVersion, fetched.file);
            // The download may be newer than the table: size and version follow it.
            apply({reported}, {});
        } catch (const fp::Error& error) {
            return -errnoOf(error);
        } catch (const std::exception&) {
            return -EIO;
        }
    }
    const int descriptor = ::open(cache_.fileOf(entry.identifier).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    return descriptor < 0 ? -errno : descriptor;
}

}  // namespace orvel::host
