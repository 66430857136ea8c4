/*
 * Serves kernel file requests (attributes, listings, opens, reads, writes, creates, renames,
 * removals) from a replica table guarded by `mutex_`, with file contents coming from the content
 * cache, from local edit files or from a fetch. Reports from the service enter only through
 * ServiceRead, which records the local change counter when the read starts, so that a report never
 * undoes a change made here after that read began. Writes go to local edit files. Renames,
 * deletions and new folders are sent to the extension at once. Sender threads take due edits
 * through `nextSending` and hand them back through `finished`, and `editsChanged_` wakes whoever
 * waits on the edits. The writing methods use `edits_` and `writing_`, which only `startWriting`
 * sets.
 */
#include "fileprovider/host/mount/mounted_drive.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <unordered_set>

#include "common/files/remove_quietly.h"
#include "common/time/clock.h"
#include "common/time/file_time.h"
#include "core/naming/version_data.h"
#include "fileprovider/host/mount/errno_table.h"
#include "fileprovider/host/mount/name_rules.h"
#include "platform/fileprovider/content_type.h"

namespace orvel::host {
namespace {

// A rename, deletion or new folder waits this long for the extension's
// answer: someone waits on the call.
constexpr std::chrono::seconds changeTimeout{60};
// How soon a disconnected domain is looked at again while edits wait for it.
constexpr std::chrono::seconds reconnectPoll{2};
// Local changes are remembered past the reads that need them; a few are kept
// before the ones no read needs any more are dropped.
constexpr std::size_t localChangesKept = 256;

bool isRoot(std::string_view identifier) { return identifier == fp::rootContainer; }

// The name libfuse renames a file to when it is removed while open.
bool isHiddenName(std::string_view name) {
    constexpr std::string_view prefix = ".fuse_hidden";
    // Only the prefix followed by one or more hex digits matches. ".fuse_hidden00a1" matches,
    // while ".fuse_hidden" and ".fuse_hiddenx1" do not.
    if (!name.starts_with(prefix) || name.size() == prefix.size()) return false;
    return name.substr(prefix.size()).find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

// For "/Docs/a.txt", parentOf gives "/Docs" and componentOf gives "a.txt".
std::filesystem::path parentOf(std::string_view path) { return std::filesystem::path(path).parent_path(); }
std::string componentOf(std::string_view path) { return std::filesystem::path(path).filename().string(); }

// Whether the service reports an older state of an item than the table
// holds: its versions only grow.
bool isOlder(const ReplicaEntry& reported, const ReplicaEntry& known) {
    // When either version does not decode, the report counts as not older and is taken. A report
    // at 5 against a known 7 is older and is dropped.
    const std::optional<std::int64_t> reportedVersion = VersionData::decode(reported.version.metadataVersion);
    const std::optional<std::int64_t> knownVersion = VersionData::decode(known.version.metadataVersion);
    return reportedVersion && knownVersion && *reportedVersion < *knownVersion;
}

// Turns a call into a kernel answer: 0 on success, the negated errno mapped from an fp::Error, or
// -EIO for any other std::exception. Other thrown types pass through.
template <typename Call>
int answerOf(Call&& call) {
    try {
        call();
        return 0;
    } catch (const fp::Error& error) {
        return -errnoOf(error);
    } catch (const std::exception&) {
        return -EIO;
    }
}

}  // namespace

// Every item is shown as owned by the user and group running the mount.
MountedDrive::MountedDrive(ReplicaTable table, ContentCache& cache, Fetch fetch)
    : table_(std::move(table)), cache_(cache), fetch_(std::move(fetch)), owner_(::getuid()), group_(::getgid()) {}

// The uploader was made with a reference to this drive, so it is ended before any other member
// goes.
MountedDrive::~MountedDrive() { stopWriting(); }

bool MountedDrive::isLocalIdentifier(std::string_view identifier) { return LocalEdits::isLocalIdentifier(identifier); }

// The edits are built and recovered under the lock before the uploader exists. The uploader needs
// `writing_->calls` and `tally`, so `writing_` must be set first.
void MountedDrive::startWriting(Writing writing) {
    {
        std::lock_guard lock(mutex_);
        edits_.emplace(writing.dirtyFolder, table_, cache_);
        edits_->recover();
    }
    writing_.emplace(std::move(writing));
    uploader_.emplace(*this, writing_->calls, writing_->tally);
}

// Only the uploader ends. The edits and `writing_` stay, so kernel calls that write still find
// them.
void MountedDrive::stopWriting() { uploader_.reset(); }

ExtensionClient MountedDrive::changeCalls() {
    // Each call gets its own deadline, 60 s from the moment it is made.
    return writing_->calls(changeTimer_, std::chrono::steady_clock::now() + changeTimeout);
}

std::uint64_t MountedDrive::generation() const {
    std::lock_guard lock(mutex_);
    return table_.generation();
}

MountedDrive::StoredForm MountedDrive::storedForm() const {
    // Text, path map and generation are taken under one lock, so they describe the same state of
    // the table.
    std::lock_guard lock(mutex_);
    return StoredForm{table_.text(), table_.pathMap(), table_.generation()};
}

std::optional<ReplicaEntry> MountedDrive::entry(std::string_view identifier) const {
    std::lock_guard lock(mutex_);
    const ReplicaEntry* found = table_.find(identifier);
    // A copy is returned, so the caller holds nothing inside the table once the lock is released.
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

// Reports from the service.

bool MountedDrive::changedHereSince(std::string_view identifier, std::uint64_t since) const {
    // Callers hold `mutex_`. The answer is true only when the item's last local change number is
    // above the read's start: with since = 10 and a change numbered 12, the report is skipped.
    const auto found = localChanges_.find(identifier);
    return found != localChanges_.end() && found->second > since;
}

void MountedDrive::noteLocalChange(const fp::ItemIdentifier& identifier) {
    // Each change takes the next number and overwrites any earlier number for the same item, so
    // one item never holds more than one entry.
    localChanges_.insert_or_assign(identifier, ++localChangeCount_);
    if (localChanges_.size() <= localChangesKept) return;
    std::uint64_t needed = localChangeCount_;
    {
        std::lock_guard reads(readsMutex_);
        // The first entry of `openReads_` is the start that limits what may be dropped. With no
        // read open, every change is dropped, because later reads begin past all of them.
        if (!openReads_.empty()) needed = *openReads_.begin();
    }
    // A change no read under way began before is never looked at again.
    std::erase_if(localChanges_, [needed](const auto& change) { return change.second <= needed; });
}

void MountedDrive::applyReported(std::vector<ReplicaEntry> updated, const std::vector<fp::ItemIdentifier>& deleted,
                                 std::uint64_t since, std::vector<fp::ItemIdentifier>& gone) {
    // Caller holds `mutex_`. Updates older than the table and updates to items changed here since
    // `since` are both skipped.
    std::erase_if(updated, [&](const ReplicaEntry& reported) {
        const ReplicaEntry* known = table_.find(reported.identifier);
        return (known && isOlder(reported, *known)) || changedHereSince(reported.identifier, since);
    });
    // An item with an edit not yet sent stays: the edit goes out first (and
    // re-creates the item when the service no longer has it). New files are
    // in no report of the service at all.
    std::vector<fp::ItemIdentifier> dropped;
    for (const fp::ItemIdentifier& identifier : deleted) {
        if (isLocalIdentifier(identifier) || changedHereSince(identifier, since)) continue;
        if (edits_ && edits_->of(identifier)) continue;
        dropped.push_back(identifier);
    }
    // `gone` collects what the table removed, so the caller can forget the contents after
    // releasing the lock.
    table_.apply(std::move(updated), dropped, &gone);
}

// Runs outside `mutex_`, because cache work need not block requests.
void MountedDrive::forgetContents(const std::vector<fp::ItemIdentifier>& gone) noexcept {
    for (const fp::ItemIdentifier& identifier : gone) {
        try {
            cache_.forget(identifier);
        } catch (const fp::Error&) {
            // Only space is lost; the next start drops what the cache cannot vouch for.
        }
    }
}

ServiceRead::ServiceRead(MountedDrive& drive) : drive_(drive) {
    std::lock_guard lock(drive_.readsMutex_);
    // Several reads can share one start, so the destructor erases a single occurrence through
    // `find` rather than every copy.
    start_ = drive_.localChangeCount_;
    drive_.openReads_.insert(start_);
}

ServiceRead::~ServiceRead() {
    std::lock_guard lock(drive_.readsMutex_);
    drive_.openReads_.erase(drive_.openReads_.find(start_));
}

void ServiceRead::apply(std::vector<ReplicaEntry> updated, const std::vector<fp::ItemIdentifier>& deleted) {
    std::vector<fp::ItemIdentifier> gone;
    {
        // The table changes under the lock, and the cache is cleaned after the lock is released.
        std::lock_guard lock(drive_.mutex_);
        drive_.applyReported(std::move(updated), deleted, start_, gone);
    }
    drive_.forgetContents(gone);
}

// For a caller that already holds `mutex_`. The caller takes `gone` and decides what to do with
// it.
void ServiceRead::applyLocked(std::vector<ReplicaEntry> updated, std::vector<fp::ItemIdentifier>& gone) {
    drive_.applyReported(std::move(updated), {}, start_, gone);
}

void ServiceRead::applyListing(const fp::ItemIdentifier& folder, std::vector<ReplicaEntry> items) {
    std::vector<fp::ItemIdentifier> gone;
    {
        std::lock_guard lock(drive_.mutex_);
        std::vector<fp::ItemIdentifier> left;
        // Children the table holds but the listing lacks count as deleted. If the table has
        // children a, b and c and the listing brings a and c, then b is deleted unless it was
        // changed here.
        if (drive_.table_.hasChildren(folder)) {
            std::set<std::string_view> listed;
            // The views point into `items` and are used only before `items` is moved away below.
            for (const ReplicaEntry& item : items) listed.insert(item.identifier);
            for (const ReplicaEntry* child : drive_.table_.children(folder)) {
                if (!listed.contains(child->identifier)) left.push_back(child->identifier);
            }
        }
        drive_.applyReported(std::move(items), left, start_, gone);
    }
    drive_.forgetContents(gone);
}

void ServiceRead::applyWhole(std::vector<ReplicaEntry> items) {
    std::vector<fp::ItemIdentifier> gone;
    {
        std::lock_guard lock(drive_.mutex_);
        // A whole report replaces everything: any identifier the report leaves out is treated as
        // deleted.
        std::vector<fp::ItemIdentifier> left = drive_.table_.identifiers();
        if (!left.empty()) {
            std::unordered_set<std::string_view> reported;
            reported.reserve(items.size());
            for (const ReplicaEntry& item : items) reported.insert(item.identifier);
            std::erase_if(left, [&](const fp::ItemIdentifier& identifier) { return reported.contains(identifier); });
        }
        drive_.applyReported(std::move(items), left, start_, gone);
    }
    drive_.forgetContents(gone);
}

// Attributes and listings.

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
    if (entry.modified) status.st_mtim = fileTimeOf(*entry.modified);
    // An edited file is what its local file holds.
    if (const std::shared_ptr<Edit> edit = entry.isFolder || !edits_ ? nullptr : edits_->of(entry.identifier)) {
        // The local file's size and time win. If stat fails, the table's values stay.
        struct stat local {};
        if (::stat(edits_->fileOf(*edit).c_str(), &local) == 0) {
            status.st_size = local.st_size;
            status.st_mtim = local.st_mtim;
        }
    }
    status.st_blocks = (status.st_size + 511) / 512;
    status.st_ctim = status.st_mtim;
    status.st_atim = status.st_mtim;
    return status;
}

// Builds attributes for open descriptors and hidden names. A removed file reports zero links.
struct stat MountedDrive::fileStatus(const struct stat& local, bool gone) const {
    struct stat status {};
    status.st_uid = owner_;
    status.st_gid = group_;
    status.st_mode = S_IFREG | 0400 | (editsAllowed() ? 0200 : 0);
    status.st_nlink = gone ? 0 : 1;
    status.st_size = local.st_size;
    status.st_blocks = (status.st_size + 511) / 512;
    status.st_mtim = local.st_mtim;
    status.st_ctim = local.st_mtim;
    status.st_atim = local.st_mtim;
    return status;
}

int MountedDrive::attributes(std::string_view path, struct stat& status) const {
    std::lock_guard lock(mutex_);
    // A hidden name answers from the status kept when it was hidden. While its edit's file still
    // exists, that file's size and time are shown instead.
    if (const auto hidden = hidden_.find(path); hidden != hidden_.end()) {
        status = hidden->second.status;
        struct stat local {};
        if (hidden->second.edit && ::stat(edits_->fileOf(*hidden->second.edit).c_str(), &local) == 0) {
            status = fileStatus(local, true);
        }
        return 0;
    }
    const ReplicaEntry* entry = table_.findPath(std::filesystem::path(path));
    // A missing path whose last part exceeds `longestName` reports ENAMETOOLONG instead of ENOENT.
    if (!entry) return componentOf(path).size() > longestName ? -ENAMETOOLONG : -ENOENT;
    status = statusOf(*entry);
    return 0;
}

int MountedDrive::attributes(const OpenFile& file, struct stat& status) const {
    struct stat local {};
    // fstat runs before the lock is taken. An edit's file counts as gone when its edit is marked
    // removed; any other file counts as gone when its link count is zero.
    if (::fstat(file.descriptor.get(), &local) != 0) return -errno;
    std::lock_guard lock(mutex_);
    const bool gone = file.edit ? file.edit->removed : local.st_nlink == 0;
    status = fileStatus(local, gone);
    return 0;
}

// Each child is listed under its local name with the same attributes `attributes` would give.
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

// Files.

int MountedDrive::openForReading(std::string_view path, int flags, std::unique_ptr<OpenFile>& opened) {
    // Contents come from an edit's local file, from the cache at the table's content version, or
    // from a fetch, in that order.
    if ((flags & O_ACCMODE) != O_RDONLY) return -EROFS;
    ReplicaEntry entry;
    std::filesystem::path file;
    {
        std::lock_guard lock(mutex_);
        const ReplicaEntry* found = table_.findPath(std::filesystem::path(path));
        if (!found) return -ENOENT;
        if (found->isFolder) return -EISDIR;
        entry = *found;
        // Local edits are read as they are, before they reach the service.
        if (const std::shared_ptr<Edit> edit = edits_ ? edits_->of(entry.identifier) : nullptr) {
            file = edits_->fileOf(*edit);
        }
    }
    if (file.empty()) {
        if (std::optional<std::filesystem::path> cached =
                cache_.fileHolding(entry.identifier, entry.version.contentVersion)) {
            file = std::move(*cached);
        } else {
            // Downloaded outside the lock: listings go on meanwhile.
            const int result = answerOf([&] {
                // The fetch runs inside a ServiceRead, so the reported item passes the same checks
                // against local changes as any other report.
                ServiceRead read(*this);
                ExtensionClient::Contents fetched = fetch_(entry.identifier);
                const ReplicaEntry reported = replicaEntryOf(*fetched.item);
                // The contents are stored under the reported content version, which can be newer
                // than the one the table held.
                cache_.store(entry.identifier, reported.version.contentVersion, fetched.file);
                // The download may be newer than the table: size and version follow it.
                read.apply({reported}, {});
                file = cache_.fileHolding(entry.identifier, reported.version.contentVersion).value_or("");
            });
            if (result != 0) return result;
            // Evicted at once by other downloads: a tiny cache.
            if (file.empty()) return -EIO;
        }
    }
    UniqueFd descriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!descriptor) return -errno;
    opened = std::make_unique<OpenFile>(OpenFile{std::move(descriptor), nullptr});
    return 0;
}

// Caller holds `lock` on `mutex_`. The lock is released during the fetch and held again whenever
// this returns or throws.
std::shared_ptr<Edit> MountedDrive::editFor(std::unique_lock<std::mutex>& lock, const fp::ItemIdentifier& identifier) {
    if (std::shared_ptr<Edit> edit = edits_->of(identifier)) return edit;
    const ReplicaEntry* found = table_.find(identifier);
    if (!found) throw fp::Error::fileProvider(fp::FileProviderCode::noSuchItem);
    const ReplicaEntry entry = *found;
    if (const std::optional<std::filesystem::path> cached =
            cache_.fileHolding(identifier, entry.version.contentVersion)) {
        // Both folders are the domain's: a rename, no copy.
        std::string key = edits_->takeFile(*cached);
        cache_.forget(identifier);
        return edits_->begin(entry, std::move(key), entry.version, false);
    }
    ServiceRead read(*this);
    lock.unlock();
    ExtensionClient::Contents fetched;
    try {
        fetched = fetch_(identifier);
    } catch (...) {
        // The lock is taken back before rethrowing, so the caller's unique_lock matches its real
        // state.
        lock.lock();
        throw;
    }
    const ReplicaEntry reported = replicaEntryOf(*fetched.item);
    lock.lock();
    // Another request may have started an edit while the lock was released. That edit is kept and
    // this download is discarded.
    if (std::shared_ptr<Edit> edit = edits_->of(identifier)) {
        removeQuietly(fetched.file);
        return edit;
    }
    std::string key = edits_->takeFile(fetched.file);
    std::vector<fp::ItemIdentifier> gone;
    read.applyLocked({reported}, gone);
    const ReplicaEntry* now = table_.find(identifier);
    // The edit starts from the table's entry when it still exists, with its base set to the
    // version that was downloaded.
    return edits_->begin(now ? *now : reported, std::move(key), reported.version, false);
}

int MountedDrive::attach(const std::shared_ptr<Edit>& edit, int flags, std::unique_ptr<OpenFile>& opened) {
    // Only O_APPEND carries over from the kernel flags. The file is always opened for reading and
    // writing.
    UniqueFd descriptor(::open(edits_->fileOf(*edit).c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | (flags & O_APPEND)));
    if (!descriptor) return -errno;
    if ((flags & O_TRUNC) != 0) {
        if (::ftruncate(descriptor.get(), 0) != 0) return -errno;
        // Truncating on open counts as a change to the contents.
        ++edit->changes;
    }
    // Each writer taken here is given back in `release`.
    ++edit->writers;
    opened = std::make_unique<OpenFile>(OpenFile{std::move(descriptor), edit});
    return 0;
}

int MountedDrive::open(std::string_view path, int flags, std::unique_ptr<OpenFile>& opened) {
    if ((flags & O_ACCMODE) == O_RDONLY) return openForReading(path, flags, opened);
    if (!editsAllowed()) return -EROFS;
    std::unique_lock lock(mutex_);
    const ReplicaEntry* found = table_.findPath(std::filesystem::path(path));
    if (!found) return -ENOENT;
    if (found->isFolder) return -EISDIR;
    const ReplicaEntry entry = *found;
    std::shared_ptr<Edit> edit = edits_->of(entry.identifier);
    const int result = answerOf([&] {
        // Since truncation discards the contents anyway, an empty edit file is started and nothing
        // is fetched.
        if (!edit && (flags & O_TRUNC) != 0) {
            // Its contents go anyway: nothing to fetch.
            edit = edits_->begin(entry, edits_->newEmptyFile(), entry.version, false);
        }
        if (!edit) edit = editFor(lock, entry.identifier);
    });
    if (result != 0) return result;
    // An edit removed while the lock was released during the fetch makes the path answer as
    // missing.
    if (edit->removed) return -ENOENT;
    return attach(edit, flags, opened);
}

int MountedDrive::create(std::string_view path, int flags, std::unique_ptr<OpenFile>& opened) {
    if (!editsAllowed()) return -EROFS;
    if (const int refusal = nameRefusal(componentOf(path)); refusal != 0) return -refusal;
    std::lock_guard lock(mutex_);
    const ReplicaEntry* parent = table_.findPath(parentOf(path));
    if (!parent) return -ENOENT;
    if (!parent->isFolder) return -ENOTDIR;
    // Only the space folders live in the root.
    if (isRoot(parent->identifier)) return -EACCES;
    if (table_.findPath(std::filesystem::path(path))) return -EEXIST;
    LocalEdits::NewFile made;
    const fp::ItemIdentifier parentIdentifier = parent->identifier;
    if (const int result = answerOf([&] { made = edits_->beginNewFile(parentIdentifier, componentOf(path)); });
        result != 0) {
        return result;
    }
    // The new item's number in `localChanges_` keeps reports from reads already under way from
    // acting on it.
    noteLocalChange(made.edit->identifier);
    // Writes through the kernel come with their offsets; appends go to the end.
    if ((flags & O_APPEND) != 0) ::fcntl(made.descriptor.get(), F_SETFL, O_APPEND);
    ++made.edit->writers;
    opened = std::make_unique<OpenFile>(OpenFile{std::move(made.descriptor), made.edit});
    return 0;
}

int MountedDrive::write(const OpenFile& file, const char* bytes, std::size_t size, off_t offset) {
    ssize_t count = 0;
    // pwrite is retried when a signal interrupts it. Any other failure goes back as a negated
    // errno.
    do {
        count = ::pwrite(file.descriptor.get(), bytes, size, offset);
    } while (count < 0 && errno == EINTR);
    if (count < 0) return -errno;
    // Only writes to an edit count as changes. Read-only opens carry no edit.
    if (file.edit) {
        std::lock_guard lock(mutex_);
        ++file.edit->changes;
    }
    return static_cast<int>(count);
}

int MountedDrive::truncate(const OpenFile& file, off_t size) {
    // A descriptor opened for reading has no edit and cannot be truncated.
    if (!file.edit) return -EBADF;
    if (::ftruncate(file.descriptor.get(), size) != 0) return -errno;
    std::lock_guard lock(mutex_);
    ++file.edit->changes;
    return 0;
}

int MountedDrive::truncate(std::string_view path, off_t size) {
    {
        std::lock_guard lock(mutex_);
        // A hidden name is truncated through its edit's file. A hidden name without an edit is
        // refused.
        if (const auto hidden = hidden_.find(path); hidden != hidden_.end()) {
            const std::shared_ptr<Edit> edit = hidden->second.edit;
            if (!edit) return -EACCES;
            if (::truncate(edits_->fileOf(*edit).c_str(), size) != 0) return -errno;
            ++edit->changes;
            return 0;
        }
    }
    std::unique_ptr<OpenFile> opened;
    // Truncating to zero opens with O_TRUNC, which starts an empty edit without fetching the
    // contents.
    if (const int result = open(path, O_WRONLY | (size == 0 ? O_TRUNC : 0), opened); result != 0) return result;
    const int result = truncate(*opened, size);
    // Releasing at once settles the edit like any other close.
    release(std::move(opened));
    return result;
}

int MountedDrive::synchronize(const OpenFile& file) {
    if (::fsync(file.descriptor.get()) != 0) return -errno;
    // What the next start needs to send the edit reaches the disk too.
    if (file.edit) return answerOf([&] { edits_->flushToDisk(*file.edit); });
    return 0;
}

void MountedDrive::release(std::unique_ptr<OpenFile> file) {
    if (!file || !file->edit) return;
    bool dueSooner = false;
    {
        std::lock_guard lock(mutex_);
        const std::optional<UploadQueue::TimePoint> before = edits_->nextDue();
        --file->edit->writers;
        edits_->settle(file->edit);
        const std::optional<UploadQueue::TimePoint> after = edits_->nextDue();
        // The senders are woken only when the earliest due time moves earlier. If the earliest was
        // due in 10 s and is now due in 5 s, they wake; if it is now due in 12 s, they do not.
        dueSooner = after && (!before || *after < *before);
    }
    // The senders sleep until the earliest due edit; a file closed behind it
    // changes nothing for them, and waking them all for every small file
    // closed would cost more than the rest of its close.
    if (dueSooner) editsChanged_.notify_all();
}

// The namespace.

int MountedDrive::makeFolder(std::string_view path) {
    if (!editsAllowed()) return -EROFS;
    if (const int refusal = nameRefusal(componentOf(path)); refusal != 0) return -refusal;
    fp::TemplateItem folder;
    {
        std::lock_guard lock(mutex_);
        const ReplicaEntry* parent = table_.findPath(parentOf(path));
        if (!parent) return -ENOENT;
        if (!parent->isFolder) return -ENOTDIR;
        if (table_.findPath(std::filesystem::path(path))) return -EEXIST;
        folder.parentIdentifier = parent->identifier;
    }
    folder.name = componentOf(path);
    folder.type = fp::ContentType::folder();
    if (!writing_->connected()) return -disconnectedErrno;
    return answerOf([&] {
        const ExtensionClient::Changed created = changeCalls().createItem(
            folder, fp::ChangedField::filename | fp::ChangedField::parentItemIdentifier, std::nullopt);
        const ReplicaEntry made = replicaEntryOf(*created.item);
        std::lock_guard lock(mutex_);
        table_.apply({made});
        noteLocalChange(made.identifier);
    });
}

int MountedDrive::removeFile(std::string_view path) {
    if (!editsAllowed()) return -EROFS;
    {
        std::lock_guard lock(mutex_);
        // The last descriptor of a file removed while open has closed.
        if (const auto hidden = hidden_.find(path); hidden != hidden_.end()) {
            hidden_.erase(hidden);
            return 0;
        }
    }
    return unlinkFile(path, std::nullopt);
}

// When `hiddenAs` is given, the file's status (with zero links) and its edit stay reachable under
// that name, so attributes and truncation keep working on it.
int MountedDrive::unlinkFile(std::string_view path, std::optional<std::string_view> hiddenAs) {
    ReplicaEntry entry;
    fp::ItemVersion base;
    HiddenFile kept;
    const auto keepHidden = [&](const std::shared_ptr<Edit>& edit) {
        if (!hiddenAs) return;
        kept.edit = edit;
        hidden_.insert_or_assign(std::string(*hiddenAs), kept);
    };
    {
        std::unique_lock lock(mutex_);
        std::shared_ptr<Edit> edit;
        for (;;) {
            const ReplicaEntry* found = table_.findPath(std::filesystem::path(path));
            if (!found) return -ENOENT;
            if (found->isFolder) return -EISDIR;
            entry = *found;
            edit = edits_->of(entry.identifier);
            // A file being sent is waited for: a rewrite moves the item's
            // version, which the deletion must name, and a creation makes
            // the item the deletion must remove from the service.
            if (!edit || !edit->uploading) break;
            // The wait releases the lock. After waking, the path is looked up again, because the
            // item may have been renamed or removed meanwhile.
            editsChanged_.wait(lock);
        }
        kept.status = statusOf(entry);
        kept.status.st_nlink = 0;
        if (edit && edit->isNew) {
            // Never reached the service: only local state goes.
            table_.apply({}, {entry.identifier});
            noteLocalChange(entry.identifier);
            keepHidden(edit);
            edits_->markRemoved(edit);
            return 0;
        }
        // An edited file is deleted at the version its edit started from. Otherwise the table's
        // version is used.
        base = edit ? edit->base : entry.version;
    }
    if (!writing_->connected()) return -disconnectedErrno;
    // The deletion is sent without the lock held. A failure leaves the table and the edit as they
    // were.
    if (const int result = answerOf([&] { changeCalls().deleteItem(entry.identifier, base, 0); }); result != 0) {
        return result;
    }
    {
        std::lock_guard lock(mutex_);
        table_.apply({}, {entry.identifier});
        noteLocalChange(entry.identifier);
        // The edit is looked up again, because one may have started while the lock was released.
        const std::shared_ptr<Edit> edit = edits_->of(entry.identifier);
        keepHidden(edit);
        if (edit) edits_->markRemoved(edit);
    }
    forgetContents({entry.identifier});
    return 0;
}

int MountedDrive::removeFolder(std::string_view path) {
    if (!editsAllowed()) return -EROFS;
    ReplicaEntry entry;
    {
        std::lock_guard lock(mutex_);
        const ReplicaEntry* found = table_.findPath(std::filesystem::path(path));
        if (!found) return -ENOENT;
        if (!found->isFolder) return -ENOTDIR;
        // New files not yet on the service count as well.
        if (table_.hasChildren(found->identifier)) return -ENOTEMPTY;
        entry = *found;
    }
    if (!writing_->connected()) return -disconnectedErrno;
    if (const int result = answerOf([&] { changeCalls().deleteItem(entry.identifier, entry.version, 0); });
        result != 0) {
        return result;
    }
    std::lock_guard lock(mutex_);
    table_.apply({}, {entry.identifier});
    noteLocalChange(entry.identifier);
    return 0;
}

int MountedDrive::rename(std::string_view from, std::string_view to, unsigned int flags) {
    // Only RENAME_NOREPLACE is accepted. Exchanges and any other flag give EINVAL.
    if ((flags & RENAME_EXCHANGE) != 0 || (flags & ~static_cast<unsigned int>(RENAME_NOREPLACE)) != 0) return -EINVAL;
    if (!editsAllowed()) return -EROFS;
    // A rename to libfuse's hidden name is a removal that keeps the file reachable under that
    // hidden name.
    if (isHiddenName(componentOf(to))) return unlinkFile(from, to);
    if (const int refusal = nameRefusal(componentOf(to)); refusal != 0) return -refusal;
    ReplicaEntry source;
    ReplicaEntry target;
    fp::ItemIdentifier targetParent;
    bool replaces = false;
    {
        std::lock_guard lock(mutex_);
        const ReplicaEntry* found = table_.findPath(std::filesystem::path(from));
        if (!found) return -ENOENT;
        const ReplicaEntry* parent = table_.findPath(parentOf(to));
        if (!parent) return -ENOENT;
        if (!parent->isFolder) return -ENOTDIR;
        // The root holds the two space folders, always the same ones.
        if (isRoot(found->parent) || isRoot(parent->identifier)) return -EACCES;
        const ReplicaEntry* existing = table_.findPath(std::filesystem::path(to));
        // Renaming an item onto its own path succeeds without doing anything.
        if (existing && existing->identifier == found->identifier) return 0;
        if (existing) {
            if ((flags & RENAME_NOREPLACE) != 0) return -EEXIST;
            // A folder target refuses a file source with EISDIR. It refuses a folder source with
            // ENOTEMPTY when it has children, and with EEXIST when it is empty.
            if (existing->isFolder) {
                if (!found->isFolder) return -EISDIR;
                return table_.hasChildren(existing->identifier) ? -ENOTEMPTY : -EEXIST;
            }
            if (found->isFolder) return -ENOTDIR;
            target = *existing;
            replaces = true;
        }
        source = *found;
        targetParent = parent->identifier;
        const std::shared_ptr<Edit> edit = edits_->of(source.identifier);
        // Only the table and the edit record change here, and `moves` counts the move for the
        // upload.
        if (!replaces && edit && edit->isNew) {
            // Not on the service yet: it is created under its new name.
            ReplicaEntry moved = source;
            moved.parent = targetParent;
            moved.name = componentOf(to);
            table_.apply({moved});
            noteLocalChange(moved.identifier);
            ++edit->moves;
            return answerOf([&] { edits_->saveRecord(edit); });
        }
    }
    if (replaces) return renameOver(source, target);

    // Each field is set only for what actually changed. If neither the parent nor the name
    // changed, nothing is sent.
    std::uint32_t fields = 0;
    if (targetParent != source.parent) fields |= fp::ChangedField::parentItemIdentifier;
    // A move keeps the service's name unless the local name changed too.
    if (componentOf(to) != componentOf(from)) fields |= fp::ChangedField::filename;
    if (fields == 0) return 0;
    fp::TemplateItem item;
    item.identifier = source.identifier;
    item.parentIdentifier = targetParent;
    item.name = (fields & fp::ChangedField::filename) != 0 ? componentOf(to) : source.name;
    // A file's type follows its new name and falls back to plain data when the name gives none.
    item.type = source.isFolder ? fp::ContentType::folder()
                                : fp::ContentType::fromFilename(item.name).value_or(fp::ContentType::data());
    item.version = source.version;
    if (!writing_->connected()) return -disconnectedErrno;
    ReplicaEntry reported;
    if (const int result = answerOf([&] {
            reported = replicaEntryOf(*changeCalls().modifyItem(item, source.version, fields, std::nullopt).item);
        });
        result != 0) {
        return result;
    }
    {
        std::lock_guard lock(mutex_);
        // The table takes the service's answer, which may differ from what was asked.
        table_.apply({reported});
        noteLocalChange(reported.identifier);
    }
    // The extension keeps an item in its space and records why for the user.
    if ((fields & fp::ChangedField::parentItemIdentifier) != 0 && reported.parent != targetParent) {
        return -crossSpaceErrno;
    }
    return 0;
}

// The source's contents become a pending edit of the target item, so the target keeps its
// identifier and history. The source is deleted from the service, unless its edit is new. The
// target's earlier edit, if any, is marked removed but lends its base version.
int MountedDrive::renameOver(const ReplicaEntry& source, const ReplicaEntry& target) {
    std::shared_ptr<Edit> edit;
    bool onService = false;
    fp::ItemVersion sourceBase;
    {
        std::unique_lock lock(mutex_);
        // `editFor` may fetch the source with the lock released, so the lock is held by a
        // unique_lock that it can release and take again.
        if (const int result = answerOf([&] { edit = editFor(lock, source.identifier); }); result != 0) return result;
        onService = !edit->isNew;
        sourceBase = edit->base;
    }
    // The renamed item itself goes; a new file never reached the service.
    if (onService) {
        if (!writing_->connected()) return -disconnectedErrno;
        if (const int result = answerOf([&] { changeCalls().deleteItem(source.identifier, sourceBase, 0); });
            result != 0) {
            return result;
        }
    }
    int result = 0;
    {
        std::lock_guard lock(mutex_);
        // The source may have been removed while the lock was released for the deletion.
        if (edit->removed) return -ENOENT;
        const ReplicaEntry* replaced = table_.find(target.identifier);
        if (!replaced) return -ENOENT;
        fp::ItemVersion base = replaced->version;
        if (const std::shared_ptr<Edit> earlier = edits_->of(target.identifier)) {
            base = earlier->base;
            edits_->markRemoved(earlier);
        }
        edits_->reassign(edit, replaced->identifier);
        edit->isNew = false;
        edit->base = std::move(base);
        edit->parent = replaced->parent;
        edit->name = replaced->name;
        ++edit->moves;
        ++edit->changes;
        table_.apply({}, {source.identifier});
        noteLocalChange(source.identifier);
        noteLocalChange(target.identifier);
        result = answerOf([&] { edits_->saveRecord(edit); });
        edits_->settle(edit);
    }
    forgetContents({target.identifier});
    // The reassigned edit may now be due, so the senders look again.
    editsChanged_.notify_all();
    return result;
}

// Uploads.

std::optional<Sending> MountedDrive::nextSending(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (stop.stop_requested()) return std::nullopt;
        const std::optional<UploadQueue::TimePoint> next = edits_->nextDue();
        if (!next) {
            editsChanged_.wait(lock, stop, [this] { return edits_->nextDue().has_value(); });
        } else if (*next > std::chrono::steady_clock::now()) {
            const UploadQueue::TimePoint until = *next;
            editsChanged_.wait_until(lock, stop, until, [this, until] {
                const std::optional<UploadQueue::TimePoint> earliest = edits_->nextDue();
                return earliest && *earliest < until;
            });
        } else {
            break;
        }
    }
    lock.unlock();
    // The connection check runs without the lock held.
    const bool connected = writing_->connected();
    lock.lock();
    if (!connected) {
        // Nothing is sent and nothing dropped until the domain is connected again.
        editsChanged_.wait_for(lock, stop, reconnectPoll, [] { return false; });
        return std::nullopt;
    }
    return edits_->takeDue(std::chrono::steady_clock::now());
}

// `notify_all` wakes the senders and any `unlinkFile` waiting for an upload to end.
AfterSend MountedDrive::finished(const Sending& sending, const SendOutcome& outcome) {
    AfterSend after;
    {
        std::lock_guard lock(mutex_);
        after = edits_->finish(sending, outcome, std::chrono::steady_clock::now());
        if (outcome.item) noteLocalChange(outcome.item->itemIdentifier());
    }
    editsChanged_.notify_all();
    return after;
}

void MountedDrive::serviceAnswers() {
    {
        std::lock_guard lock(mutex_);
        // Before `startWriting` there are no edits, so nothing is retried.
        if (!edits_) return;
        // Waiting edits are made due now, and the senders are woken to take them.
        edits_->retryNow(std::chrono::steady_clock::now());
    }
    editsChanged_.notify_all();
}

}  // namespace orvel::host
