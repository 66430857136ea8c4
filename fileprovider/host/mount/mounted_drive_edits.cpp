// The writing half of MountedDrive: local edits, namespace changes and the
// background uploads.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "common/files/path_extension.h"
#include "common/time/clock.h"
#include "fileprovider/host/mount/mounted_drive.h"
#include "platform/fileprovider/file_error.h"

namespace orvel::host {
namespace {

// A rename, deletion or new folder waits this long for the extension's
// answer: someone waits on the call.
constexpr std::chrono::seconds changeTimeout{60};
// Longer than the longest transfer the extension allows (an hour).
constexpr std::chrono::minutes uploadTimeout{75};
// How soon a disconnected domain is looked at again while edits wait for it.
constexpr std::chrono::seconds reconnectPoll{2};
// The local identifier of a new file until its creation is answered. No
// identifier of the extension has this form (the containers, "space." and
// the service's ids).
constexpr std::string_view newItemPrefix = "orvel.new.";

// Used to refuse making a file in the root and moving anything into or out of it.
bool isRoot(std::string_view identifier) { return identifier == fp::rootContainer; }

// A name without an extension, or with one the type table does not know, is typed as plain data.
// For example "Makefile" gives data, as an unknown extension does.
fp::ContentType fileType(std::string_view name) {
    const std::string_view extension = pathExtension(name);
    if (extension.empty()) return fp::ContentType::data();
    return fp::ContentType::fromFilenameExtension(extension, fp::ContentType::data()).value_or(fp::ContentType::data());
}

// Splits a kernel path: "/Space/a/b.txt" gives the parent "/Space/a" and the component "b.txt".
std::filesystem::path parentOf(std::string_view path) { return std::filesystem::path(path).parent_path(); }
std::string componentOf(std::string_view path) { return std::filesystem::path(path).filename().string(); }

// Wraps a file system error as an fp::Error for writing, so the callers' fp::Error handlers turn
// it back into an errno through errnoOf.
fp::Error fileFailure(const std::error_code& error) {
    return fp::fileError(std::system_error(error), fp::FileAccess::writing);
}

// Moves a file into the dirty folder; a copy when it lies on another file system.
void moveFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    // A rename is tried first. Only a cross-device link falls back to copying, and any other
    // rename failure is thrown as it is.
    std::error_code error;
    std::filesystem::rename(from, to, error);
    if (error == std::errc::cross_device_link) {
        std::filesystem::copy_file(from, to, error);
        // The copy is made readable and writable by the owner only, the mode createEmptyFile gives
        // journal files. The source is removed whether or not the copy succeeded, and a copy error
        // is thrown below.
        if (!error) ::chmod(to.c_str(), 0600);
        std::error_code ignored;
        std::filesystem::remove(from, ignored);
    }
    if (error) throw fileFailure(error);
}

void createEmptyFile(const std::filesystem::path& file) {
    // O_EXCL fails if a file of that key already exists, and O_NOFOLLOW refuses a symbolic link.
    // The descriptor is only needed to make the file, so it is closed at once.
    const int descriptor = ::open(file.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) throw fileFailure(std::error_code(errno, std::generic_category()));
    ::close(descriptor);
}

// For clean-up where the file may already be gone: a missing file and any other error are ignored.
void removeQuietly(const std::filesystem::path& file) noexcept {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

// Failures that sending again cannot mend: a name or a kind of item the
// service refuses, a read-only place, a file too large or a plan needed.
// The edit stays in the dirty folder and is tried again at the next start.
bool isLasting(const fp::Error& error) {
    // Any other fp::Error counts as passing, and send retries it with back-off
    // (SendResult::retry).
    return error.isCocoa(fp::CocoaCode::fileWriteInvalidFileName) || error.isCocoa(fp::CocoaCode::featureUnsupported) ||
           error.isCocoa(fp::CocoaCode::fileWriteNoPermission) ||
           error.isFileProvider(fp::FileProviderCode::cannotSynchronize);
}

// Turns a call into the kernel's answer: 0 when it returns, -errno for an fp::Error, and -EIO for
// any other std::exception. Exceptions not derived from std::exception still propagate.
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

// Stops the sending thread before the members it uses are destroyed. When writing never started,
// stopWriting returns at once.
MountedDrive::~MountedDrive() { stopWriting(); }

// The local identifier is the prefix followed by the edit's journal key, so a key "k1" gives
// "orvel.new.k1". A recovered new edit rebuilds the same identifier from its key.
bool MountedDrive::isLocalIdentifier(std::string_view identifier) { return identifier.starts_with(newItemPrefix); }

// The order matters: the journal must exist before recoverEdits reads it, and writing_ before
// anything calls the extension. The sending thread starts last, so it never sees a half-recovered
// set of edits.
void MountedDrive::startWriting(Writing writing) {
    journal_.emplace(writing.dirtyFolder);
    writing_.emplace(std::move(writing));
    recoverEdits();
    sender_ = std::jthread([this](std::stop_token stop) { sendLoop(std::move(stop)); });
}

// The joinable check makes this a no-op when writing never started or has already stopped.
// request_stop wakes nextSending's waits, which take the stop token. fireNow cancels an upload
// under way, so join does not wait out the upload timeout.
void MountedDrive::stopWriting() {
    if (!sender_.joinable()) return;
    sender_.request_stop();
    uploadTimer_.fireNow();
    sender_.join();
}

// Every namespace change gets its own deadline, sixty seconds from now, enforced through
// changeTimer_.
ExtensionClient MountedDrive::changeCalls() {
    return writing_->calls(changeTimer_, std::chrono::steady_clock::now() + changeTimeout);
}

// A linear scan in edit-number order that skips removed edits. Once markRemoved is called, the
// identifier has no edit here, even while the removed one waits for its writers or its upload.
std::shared_ptr<MountedDrive::Edit> MountedDrive::editOf(std::string_view identifier) const {
    for (const auto& [number, edit] : edits_) {
        if (!edit->removed && edit->identifier == identifier) return edit;
    }
    return nullptr;
}

// Each live edit's parent and name are refreshed from the table first, so renames made here
// survive a restart. A new file is recorded without an identifier, and recoverEdits rebuilds its
// local one from the key. Removed edits are left out, and a failure of save propagates.
void MountedDrive::saveJournal() {
    std::vector<DirtyRecord> records;
    for (const auto& [number, edit] : edits_) {
        if (edit->removed) continue;
        if (const ReplicaEntry* entry = table_.find(edit->identifier)) {
            edit->parent = entry->parent;
            edit->name = entry->name;
        }
        records.push_back(DirtyRecord{
            .key = edit->key,
            .identifier = edit->isNew ? std::nullopt : std::optional(edit->identifier),
            .parent = edit->parent,
            .name = edit->name,
            .base = edit->base,
        });
    }
    journal_->save(records);
}

// The edit takes the next number, which also orders editOf's scan and the upload queue. If the
// journal cannot be saved, the edit is erased again and the error rethrown. That way no edit
// exists that a restart would not find; the key's file is the caller's to remove.
std::shared_ptr<MountedDrive::Edit> MountedDrive::addEdit(const ReplicaEntry& entry, std::string key,
                                                          fp::ItemVersion base, bool isNew) {
    auto edit = std::make_shared<Edit>();
    edit->number = nextEditNumber_++;
    edit->key = std::move(key);
    edit->identifier = entry.identifier;
    edit->isNew = isNew;
    edit->parent = entry.parent;
    edit->name = entry.name;
    edit->base = std::move(base);
    edits_.emplace(edit->number, edit);
    try {
        // Before any write is acknowledged: a kill from now on finds the edit.
        saveJournal();
    } catch (...) {
        edits_.erase(edit->number);
        throw;
    }
    return edit;
}

// Takes one of three paths. An existing edit is returned as it is. Cached contents at the entry's
// content version are moved from the cache into the journal. Otherwise the contents are downloaded
// with the lock released, and the base version is the one the download reports.
std::shared_ptr<MountedDrive::Edit> MountedDrive::editFor(std::unique_lock<std::mutex>& lock,
                                                          const fp::ItemIdentifier& identifier) {
    if (std::shared_ptr<Edit> edit = editOf(identifier)) return edit;
    const ReplicaEntry* found = table_.find(identifier);
    if (!found) throw fp::Error::fileProvider(fp::FileProviderCode::noSuchItem);
    // A copy, because the entry is used after calls that may change the table.
    const ReplicaEntry entry = *found;
    if (cache_.holds(identifier, entry.version.contentVersion)) {
        // Both folders are the domain's: a rename, no copy.
        std::string key = DirtyJournal::newKey();
        moveFile(cache_.fileOf(identifier), journal_->fileOf(key));
        cache_.forget(identifier);
        return addEdit(entry, std::move(key), entry.version, false);
    }
    // The download runs without the lock, so other kernel requests proceed meanwhile.
    lock.unlock();
    ExtensionClient::Contents fetched = fetch_(identifier);
    const ReplicaEntry reported = replicaEntryOf(*fetched.item);
    lock.lock();
    // Another thread may have begun an edit of the item while the lock was released. That edit
    // wins, and this download is discarded.
    if (std::shared_ptr<Edit> edit = editOf(identifier)) {
        removeQuietly(fetched.file);
        return edit;
    }
    std::string key = DirtyJournal::newKey();
    moveFile(fetched.file, journal_->fileOf(key));
    // The downloaded item's entry goes into the table. The table's entry is then preferred for
    // parent and name, because a change made here may have kept its own over the report. The base
    // stays the downloaded version, since the journal file now holds exactly those contents.
    applyLocked({reported}, {});
    const ReplicaEntry* now = table_.find(identifier);
    return addEdit(now ? *now : reported, std::move(key), reported.version, false);
}

// The journal file is always opened read-write, whatever access the kernel asked for; only
// O_APPEND is passed on. A truncation counts as one change. writable_ maps the descriptor to the
// edit for write, truncate and release. writers counts open descriptors, and settle does nothing
// while any remain.
int MountedDrive::attach(const std::shared_ptr<Edit>& edit, int flags) {
    const std::filesystem::path file = journal_->fileOf(edit->key);
    const int descriptor = ::open(file.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | (flags & O_APPEND));
    if (descriptor < 0) return -errno;
    if ((flags & O_TRUNC) != 0) {
        if (::ftruncate(descriptor, 0) != 0) {
            const int error = errno;
            ::close(descriptor);
            return -error;
        }
        ++edit->changes;
    }
    ++edit->writers;
    writable_.emplace(descriptor, edit);
    return descriptor;
}

int MountedDrive::open(std::string_view path, int flags) {
    // Reads never need writing to be started. Every other access mode needs it, or the answer is
    // EROFS.
    if ((flags & O_ACCMODE) == O_RDONLY) return openForReading(path, flags);
    if (!editsAllowed()) return -EROFS;
    std::unique_lock lock(mutex_);
    const ReplicaEntry* found = table_.findPath(std::filesystem::path(path));
    if (!found) return -ENOENT;
    if (found->isFolder) return -EISDIR;
    const ReplicaEntry entry = *found;
    std::shared_ptr<Edit> edit = editOf(entry.identifier);
    try {
        // Example: opening "/S/a.txt" with O_TRUNC and no edit makes an empty journal file instead
        // of downloading. attach then truncates again and raises changes from 0 to 1, so the empty
        // contents are sent as a modification of the entry's version.
        if (!edit && (flags & O_TRUNC) != 0) {
            // Its contents go anyway: nothing to fetch.
            std::string key = DirtyJournal::newKey();
            createEmptyFile(journal_->fileOf(key));
            edit = addEdit(entry, std::move(key), entry.version, false);
        }
        if (!edit) edit = editFor(lock, entry.identifier);
    } catch (const fp::Error& error) {
        return -errnoOf(error);
    } catch (const std::exception&) {
        return -EIO;
    }
    // An edit already marked removed is not attached to, and the open answers ENOENT.
    if (edit->removed) return -ENOENT;
    return attach(edit, flags);
}

// The parent must exist, be a folder and not be the root, and the name must be free. The journal
// file is made before the table entry, so that a failure leaves the table untouched.
int MountedDrive::create(std::string_view path, int flags) {
    if (!editsAllowed()) return -EROFS;
    std::lock_guard lock(mutex_);
    const ReplicaEntry* parent = table_.findPath(parentOf(path));
    if (!parent) return -ENOENT;
    if (!parent->isFolder) return -ENOTDIR;
    // Only the space folders live in the root.
    if (isRoot(parent->identifier)) return -EACCES;
    if (table_.findPath(std::filesystem::path(path))) return -EEXIST;
    std::string key;
    try {
        key = DirtyJournal::newKey();
        createEmptyFile(journal_->fileOf(key));
    } catch (const fp::Error& error) {
        return -errnoOf(error);
    } catch (const std::exception&) {
        return -EIO;
    }
    ReplicaEntry entry;
    // For example, key "k1" under parent folder F gives the entry "orvel.new.k1" in F. It stays in
    // the table with that identifier until send adopts the service's identifier.
    entry.identifier = std::string(newItemPrefix) + key;
    entry.parent = parent->identifier;
    entry.name = componentOf(path);
    entry.modified = systemNow();
    applyLocked({entry}, {});
    std::shared_ptr<Edit> edit;
    try {
        edit = addEdit(entry, key, {}, true);
    } catch (const fp::Error& error) {
        // The journal could not record the edit, so the entry and its file are taken back and the
        // create fails.
        applyLocked({}, {entry.identifier});
        removeQuietly(journal_->fileOf(key));
        return -errnoOf(error);
    }
    // A new file is sent even when nothing is written to it.
    edit->changes = 1;
    // O_TRUNC is dropped: the file is already empty, and truncating it would only count a second
    // change.
    return attach(edit, flags & ~O_TRUNC);
}

// pwrite runs without the lock and is retried only on EINTR. A short write is answered with its
// count. The change is counted afterwards, under the lock, and only for a descriptor attach gave
// out.
int MountedDrive::write(int descriptor, const char* bytes, std::size_t size, off_t offset) {
    ssize_t count = 0;
    do {
        count = ::pwrite(descriptor, bytes, size, offset);
    } while (count < 0 && errno == EINTR);
    if (count < 0) return -errno;
    std::lock_guard lock(mutex_);
    if (const auto found = writable_.find(descriptor); found != writable_.end()) ++found->second->changes;
    return static_cast<int>(count);
}

// A descriptor from attach is truncated in place under the lock. Any other case, with no
// descriptor or one opened for reading, opens the path for writing just for this call. With size 0
// that open uses O_TRUNC, so nothing is downloaded. The release at the end may start the send when
// no other writer is open.
int MountedDrive::truncate(std::string_view path, off_t size, std::optional<int> descriptor) {
    if (descriptor) {
        std::lock_guard lock(mutex_);
        if (const auto found = writable_.find(*descriptor); found != writable_.end()) {
            if (::ftruncate(*descriptor, size) != 0) return -errno;
            ++found->second->changes;
            return 0;
        }
    }
    const int opened = open(path, O_WRONLY | (size == 0 ? O_TRUNC : 0));
    if (opened < 0) return opened;
    int result = 0;
    if (::ftruncate(opened, size) != 0) {
        result = -errno;
    } else {
        std::lock_guard lock(mutex_);
        if (const auto found = writable_.find(opened); found != writable_.end()) ++found->second->changes;
    }
    release(opened);
    return result;
}

// Only flushes the local file; nothing is sent before the last writable descriptor is released.
int MountedDrive::synchronize(int descriptor) { return ::fsync(descriptor) == 0 ? 0 : -errno; }

// The descriptor is closed before the lookup. A descriptor opened for reading is not in writable_
// and needs nothing more. For a writable one, the writer count drops and settle decides whether to
// send, cache or drop the edit.
int MountedDrive::release(int descriptor) {
    ::close(descriptor);
    std::lock_guard lock(mutex_);
    const auto found = writable_.find(descriptor);
    if (found == writable_.end()) return 0;
    const std::shared_ptr<Edit> edit = found->second;
    writable_.erase(found);
    --edit->writers;
    settle(edit);
    return 0;
}

// Deletes the journal file and forgets the edit in the map and the queue. The journal's record is
// not rewritten here; callers save it afterwards.
void MountedDrive::dropEdit(const std::shared_ptr<Edit>& edit) {
    removeQuietly(journal_->fileOf(edit->key));
    edits_.erase(edit->number);
    queue_.forget(edit->number);
}

// Raising moves makes an upload under way see its sending as no longer current. settle drops the
// edit once no writer or upload holds it, and until then descriptors keep writing to its file.
void MountedDrive::markRemoved(const std::shared_ptr<Edit>& edit) {
    edit->removed = true;
    ++edit->moves;
    settle(edit);
}

// The checks come in order: busy edits wait, removed ones are dropped, and stopped ones stay for
// the next start. Unsent changes are queued and the sender woken. Example: changes 3 with
// sentChanges 2 schedules the edit now; changes 2 with sentChanges 2 hands the file to the cache
// and drops the edit.
void MountedDrive::settle(const std::shared_ptr<Edit>& edit) {
    if (edit->writers > 0 || edit->uploading) return;
    if (edit->removed) return dropEdit(edit);
    if (edit->stopped) return;
    if (edit->changes != edit->sentChanges) {
        // A failed edit keeps its back-off.
        if (!queue_.isDue(edit->number)) queue_.schedule(edit->number, std::chrono::steady_clock::now());
        wake_.notify_all();
        return;
    }
    // Nothing left to send: the file holds the item's contents at its base version.
    try {
        // The file becomes the cache's copy at the base content version, so the next open finds it
        // without a download.
        cache_.store(edit->identifier, edit->base.contentVersion, journal_->fileOf(edit->key));
    } catch (...) {
        // Only a copy of what the service holds: fetched again when opened.
    }
    dropEdit(edit);
    try {
        saveJournal();
    } catch (...) {
        // An entry left behind names a file that is gone: dropped at the next start.
    }
}

// Every record becomes an edit with one change, due now, because nothing shows it reached the
// service. A record without an identifier is a new file and gets its local identifier back from
// the key. An item the table already knows keeps the table's entry; otherwise an entry built from
// the record is added, so the file shows in listings.
void MountedDrive::recoverEdits() {
    const std::vector<DirtyRecord> records = journal_->recover();
    std::lock_guard lock(mutex_);
    std::vector<ReplicaEntry> shown;
    for (const DirtyRecord& record : records) {
        ReplicaEntry entry;
        entry.identifier = record.identifier.value_or(std::string(newItemPrefix) + record.key);
        entry.parent = record.parent;
        entry.name = record.name;
        entry.version = record.base;
        if (const ReplicaEntry* known = table_.find(entry.identifier)) {
            entry = *known;
        } else {
            shown.push_back(entry);
        }
        auto edit = std::make_shared<Edit>();
        edit->number = nextEditNumber_++;
        edit->key = record.key;
        edit->identifier = entry.identifier;
        edit->isNew = !record.identifier;
        edit->parent = entry.parent;
        edit->name = entry.name;
        edit->base = record.base;
        // Whatever it holds was never confirmed as sent.
        edit->changes = 1;
        edits_.emplace(edit->number, edit);
        queue_.schedule(edit->number, std::chrono::steady_clock::now());
    }
    // New files of a table stored meanwhile whose edits did not survive.
    std::vector<fp::ItemIdentifier> orphans;
    // Example: a stored table holds "orvel.new.k9", but the journal has no record of k9. Its file
    // is gone, so the entry is removed from the table.
    for (const auto& [identifier, path] : table_.pathMap()) {
        if (isLocalIdentifier(identifier) && !editOf(identifier)) orphans.push_back(identifier);
    }
    if (!shown.empty() || !orphans.empty()) applyLocked(shown, orphans);
    // The journal is rewritten only when records came back. This stores the refreshed parents and
    // names.
    if (!records.empty()) saveJournal();
}

// A folder has no local stage: it is created on the service at once, under the sixty-second change
// deadline. The checks run under the lock, but the call is made without it. apply rather than
// applyLocked is used because the lock is not held by then.
int MountedDrive::makeFolder(std::string_view path) {
    if (!editsAllowed()) return -EROFS;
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
    // While the domain is disconnected, the change is refused at once instead of waiting out the
    // deadline.
    if (!writing_->connected()) return -disconnectedErrno;
    return answerOf([&] {
        const ExtensionClient::Changed created = changeCalls().createItem(
            folder, fp::ChangedField::filename | fp::ChangedField::parentItemIdentifier, std::nullopt);
        apply({replicaEntryOf(*created.item)}, {});
    });
}

// A file never sent is removed from the table and its edit dropped, with no call to the service.
// Any other file is deleted on the service against its edit's base version, or the table's version
// when there is no edit. Only after the service answers are the table, the edit and the cached
// copy dropped. Failures of those local steps no longer change the answer.
int MountedDrive::removeFile(std::string_view path) {
    if (!editsAllowed()) return -EROFS;
    ReplicaEntry entry;
    fp::ItemVersion base;
    {
        std::lock_guard lock(mutex_);
        const ReplicaEntry* found = table_.findPath(std::filesystem::path(path));
        if (!found) return -ENOENT;
        if (found->isFolder) return -EISDIR;
        entry = *found;
        const std::shared_ptr<Edit> edit = editOf(entry.identifier);
        if (edit && edit->isNew) {
            // Never reached the service: only local state goes (and the
            // creation, should one be under way, is undone when it answers).
            applyLocked({}, {entry.identifier});
            markRemoved(edit);
            return answerOf([&] { saveJournal(); });
        }
        base = edit ? edit->base : entry.version;
    }
    if (!writing_->connected()) return -disconnectedErrno;
    if (const int result = answerOf([&] { changeCalls().deleteItem(entry.identifier, base, 0); }); result != 0) {
        return result;
    }
    std::lock_guard lock(mutex_);
    applyLocked({}, {entry.identifier});
    if (const std::shared_ptr<Edit> edit = editOf(entry.identifier)) {
        markRemoved(edit);
        static_cast<void>(answerOf([&] { saveJournal(); }));
    }
    static_cast<void>(answerOf([&] { cache_.forget(entry.identifier); }));
    return 0;
}

// table_.children also counts new files not yet sent, so a folder holding one answers ENOTEMPTY.
// The folder is deleted on the service against its table version, then dropped from the table.
int MountedDrive::removeFolder(std::string_view path) {
    if (!editsAllowed()) return -EROFS;
    ReplicaEntry entry;
    {
        std::lock_guard lock(mutex_);
        const ReplicaEntry* found = table_.findPath(std::filesystem::path(path));
        if (!found) return -ENOENT;
        if (!found->isFolder) return -ENOTDIR;
        // New files not yet on the service count as well.
        if (!table_.children(found->identifier).empty()) return -ENOTEMPTY;
        entry = *found;
    }
    if (!writing_->connected()) return -disconnectedErrno;
    if (const int result = answerOf([&] { changeCalls().deleteItem(entry.identifier, entry.version, 0); });
        result != 0) {
        return result;
    }
    apply({}, {entry.identifier});
    return 0;
}

int MountedDrive::rename(std::string_view from, std::string_view to, unsigned int flags) {
    // Any flag other than RENAME_NOREPLACE, including RENAME_EXCHANGE, answers EINVAL.
    if ((flags & RENAME_EXCHANGE) != 0 || (flags & ~static_cast<unsigned int>(RENAME_NOREPLACE)) != 0) return -EINVAL;
    if (!editsAllowed()) return -EROFS;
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
        // The target path already names the source item, so there is nothing to do.
        if (existing && existing->identifier == found->identifier) return 0;
        if (existing) {
            if ((flags & RENAME_NOREPLACE) != 0) return -EEXIST;
            // A folder is never replaced. A file over it gives EISDIR, and a folder over it gives
            // EEXIST when the target is empty or ENOTEMPTY otherwise.
            if (existing->isFolder) {
                if (!found->isFolder) return -EISDIR;
                return table_.children(existing->identifier).empty() ? -EEXIST : -ENOTEMPTY;
            }
            if (found->isFolder) return -ENOTDIR;
            target = *existing;
            replaces = true;
        }
        source = *found;
        targetParent = parent->identifier;
        const std::shared_ptr<Edit> edit = editOf(source.identifier);
        // Raising moves matters when a creation is under way: send sees it as stale and deletes
        // what it made. The edit still has changes its sent count lacks, so it is sent again under
        // the new name.
        if (!replaces && edit && edit->isNew) {
            // Not on the service yet: it is created under its new name.
            ReplicaEntry moved = source;
            moved.parent = targetParent;
            moved.name = componentOf(to);
            applyLocked({moved}, {});
            ++edit->moves;
            return answerOf([&] { saveJournal(); });
        }
    }
    if (replaces) return renameOver(source, target);

    // Example: "/S/a/x.txt" to "/S/b/x.txt" changes the parent only, and the service's name is
    // kept. "/S/a/x.txt" to "/S/a/y.txt" changes the filename only. With neither changed, the
    // answer is 0 and no call is made.
    std::uint32_t fields = 0;
    if (targetParent != source.parent) fields |= fp::ChangedField::parentItemIdentifier;
    // A move keeps the service's name unless the local name changed too.
    if (componentOf(to) != componentOf(from)) fields |= fp::ChangedField::filename;
    if (fields == 0) return 0;
    fp::TemplateItem item;
    item.identifier = source.identifier;
    item.parentIdentifier = targetParent;
    item.name = (fields & fp::ChangedField::filename) != 0 ? componentOf(to) : source.name;
    item.type = source.isFolder ? fp::ContentType::folder() : fileType(item.name);
    item.version = source.version;
    if (!writing_->connected()) return -disconnectedErrno;
    ReplicaEntry reported;
    // The modification is made against the source's table version, and the item the extension
    // reports replaces the table's entry.
    if (const int result = answerOf([&] {
            reported = replicaEntryOf(*changeCalls().modifyItem(item, source.version, fields, std::nullopt).item);
        });
        result != 0) {
        return result;
    }
    apply({reported}, {});
    // The extension keeps an item in its space and records why for the user.
    if ((fields & fp::ChangedField::parentItemIdentifier) != 0 && reported.parent != targetParent) {
        return -crossSpaceErrno;
    }
    return 0;
}

// Example: an editor saves "a.txt.tmp" over "a.txt". The tmp file's contents become an edit,
// downloaded if needed. The tmp item is deleted on the service, and the edit is re-aimed at
// "a.txt", which keeps its identifier. The edit is then sent as a modification of a.txt.
int MountedDrive::renameOver(const ReplicaEntry& source, const ReplicaEntry& target) {
    std::shared_ptr<Edit> edit;
    bool onService = false;
    fp::ItemVersion sourceBase;
    {
        std::unique_lock lock(mutex_);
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
    std::lock_guard lock(mutex_);
    // The lock was released for the deletion. If the source was removed or the target vanished
    // meanwhile, the answer is ENOENT.
    if (edit->removed) return -ENOENT;
    const ReplicaEntry* replaced = table_.find(target.identifier);
    if (!replaced) return -ENOENT;
    fp::ItemVersion base = replaced->version;
    // An earlier edit of the replaced file gives way. Its base is kept, so the upload modifies the
    // version that edit started from.
    if (const std::shared_ptr<Edit> earlier = editOf(target.identifier)) {
        base = earlier->base;
        markRemoved(earlier);
    }
    edit->identifier = replaced->identifier;
    edit->isNew = false;
    edit->base = std::move(base);
    edit->parent = replaced->parent;
    edit->name = replaced->name;
    // Raising moves marks an upload of the source under way as stale. The extra change makes sure
    // the new contents are sent to the target.
    ++edit->moves;
    ++edit->changes;
    // The replaced file's cached copy is dropped because its contents are now the edit's.
    applyLocked({}, {source.identifier});
    static_cast<void>(answerOf([&] { cache_.forget(target.identifier); }));
    const int result = answerOf([&] { saveJournal(); });
    settle(edit);
    return result;
}

// Runs on the sender thread, one upload at a time, until stop is requested. A round that finds
// nothing to send loops back into nextSending.
void MountedDrive::sendLoop(std::stop_token stop) {
    while (!stop.stop_requested()) {
        if (std::optional<Sending> sending = nextSending(stop)) send(*sending);
    }
}

// Waits under the lock until an edit is due. When the earliest is in the future, the wait ends
// early only if something earlier becomes due, and otherwise times out and loops.
std::optional<MountedDrive::Sending> MountedDrive::nextSending(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (stop.stop_requested()) return std::nullopt;
        const std::optional<UploadQueue::TimePoint> next = queue_.nextDue();
        if (!next) {
            wake_.wait(lock, stop, [this] { return queue_.nextDue().has_value(); });
        } else if (*next > std::chrono::steady_clock::now()) {
            const UploadQueue::TimePoint until = *next;
            wake_.wait_until(lock, stop, until, [this, until] {
                const std::optional<UploadQueue::TimePoint> earliest = queue_.nextDue();
                return earliest && *earliest < until;
            });
        } else {
            break;
        }
    }
    lock.unlock();
    // The connection is checked without the lock.
    const bool connected = writing_->connected();
    lock.lock();
    if (!connected) {
        // Nothing is sent and nothing dropped until the domain is connected again.
        wake_.wait_for(lock, stop, reconnectPoll, [] { return false; });
        return std::nullopt;
    }
    // A number taken here but not sent leaves the queue. settle schedules it again when its last
    // writer closes or its upload ends.
    const std::optional<std::uint64_t> number = queue_.takeDue(std::chrono::steady_clock::now());
    if (!number) return std::nullopt;
    const auto found = edits_.find(*number);
    if (found == edits_.end()) return std::nullopt;
    const std::shared_ptr<Edit> edit = found->second;
    // Sent when its last writer closes; a removed one has nothing to send.
    if (edit->writers > 0 || edit->removed || edit->uploading) return std::nullopt;
    if (const ReplicaEntry* entry = table_.find(edit->identifier)) {
        edit->parent = entry->parent;
        edit->name = entry->name;
    }
    // The change and move counts are captured so that send can tell afterwards what happened
    // during the upload. A new file goes with an empty identifier. Size and modification time come
    // from the journal file, and stay unset if stat fails.
    Sending sending;
    sending.edit = edit;
    sending.changes = edit->changes;
    sending.moves = edit->moves;
    sending.isNew = edit->isNew;
    sending.base = edit->base;
    sending.file = journal_->fileOf(edit->key);
    sending.item.identifier = edit->isNew ? fp::ItemIdentifier() : edit->identifier;
    sending.item.parentIdentifier = edit->parent;
    sending.item.name = edit->name;
    sending.item.type = fileType(edit->name);
    sending.item.version = edit->base;
    struct stat status {};
    if (::stat(sending.file.c_str(), &status) == 0) {
        sending.item.size = static_cast<std::int64_t>(status.st_size);
        sending.item.modified = Date(std::chrono::duration<double>(static_cast<double>(status.st_mtim.tv_sec) +
                                                                   static_cast<double>(status.st_mtim.tv_nsec) / 1e9));
    }
    // Marked busy under the lock, so settle and nextSending leave the edit alone until send clears
    // the mark.
    edit->uploading = true;
    return sending;
}

// The upload runs without the lock, and its ticket counts it in the tally until the block ends. A
// fired upload timer means stopWriting cancelled it. Cancelled sends leave the queue as it is, and
// the file stays in the journal for the next start.
void MountedDrive::send(Sending& sending) {
    SendResult result = SendResult::sent;
    ExtensionClient::Changed changed;
    {
        const TransferTally::Ticket ticket(writing_->tally, fp::FileOperationKind::uploading,
                                           sending.item.size.value_or(0));
        try {
            ExtensionClient calls = writing_->calls(uploadTimer_, std::chrono::steady_clock::now() + uploadTimeout);
            if (sending.isNew) {
                changed = calls.createItem(
                    sending.item,
                    fp::ChangedField::contents | fp::ChangedField::filename | fp::ChangedField::parentItemIdentifier,
                    sending.file);
            } else {
                changed = calls.modifyItem(sending.item, sending.base, fp::ChangedField::contents, sending.file);
            }
            if (changed.shouldFetchContent) result = SendResult::conflict;
        } catch (const fp::Error& error) {
            if (uploadTimer_.hasFired()) {
                result = SendResult::cancelled;
            } else if (error.isFileProvider(fp::FileProviderCode::noSuchItem)) {
                // Gone from the service: a modification becomes a new file;
                // a new file whose folder is gone has nowhere to go.
                result = sending.isNew ? SendResult::stop : SendResult::recreate;
            } else {
                result = isLasting(error) ? SendResult::stop : SendResult::retry;
            }
        } catch (const std::exception&) {
            result = uploadTimer_.hasFired() ? SendResult::cancelled : SendResult::retry;
        }
    }

    std::optional<ReplicaEntry> stale;
    std::optional<fp::ItemIdentifier> listParent;
    {
        std::lock_guard lock(mutex_);
        Edit& edit = *sending.edit;
        edit.uploading = false;
        // Not current means the edit was renamed, removed or re-aimed by a rename-over while it
        // was being sent.
        const bool current = edit.moves == sending.moves;
        const auto now = std::chrono::steady_clock::now();
        switch (result) {
            case SendResult::sent:
            case SendResult::conflict: {
                const ReplicaEntry reported = replicaEntryOf(*changed.item);
                queue_.succeeded(edit.number);
                if (sending.isNew && !current) {
                    // Renamed or removed while it was being created: what was
                    // created stands for nothing now.
                    stale = reported;
                    break;
                }
                if (sending.isNew) {
                    applyLocked({reported}, {edit.identifier});
                    edit.identifier = reported.identifier;
                    edit.isNew = false;
                    edit.base = reported.version;
                    // The local identifier leaves the table in the same step as the service's item
                    // arrives, so the file never shows twice. Writes made during the upload leave
                    // changes above sentChanges. Example: sending.changes 2 while the edit reached
                    // 4 makes settle schedule another upload.
                    edit.sentChanges = sending.changes;
                } else {
                    // An item deleted or replaced meanwhile must not come back.
                    if (current) applyLocked({reported}, {});
                    if (result == SendResult::conflict) {
                        // The extension kept the edit as a copy beside the
                        // item; the item itself is the service's version.
                        static_cast<void>(answerOf([&] { cache_.forget(reported.identifier); }));
                        listParent = reported.parent;
                        // The edit is dropped only if nothing touched it during the upload and no
                        // writer has it open.
                        if (current && edit.changes == sending.changes && edit.writers == 0) {
                            dropEdit(sending.edit);
                        } else {
                            // Later writes start from the edit, not from the
                            // service's version: they go to a copy as well.
                            edit.sentChanges = sending.changes;
                        }
                    } else if (current) {
                        edit.base = reported.version;
                        edit.sentChanges = sending.changes;
                    }
                }
                static_cast<void>(answerOf([&] { saveJournal(); }));
                break;
            }
            // Example: "S1" is gone from the service, so the edit becomes "orvel.new.k1". It keeps
            // its parent and name, gets an empty base, and is created again at once.
            case SendResult::recreate:
                if (current && !edit.removed) {
                    const fp::ItemIdentifier gone = edit.identifier;
                    ReplicaEntry entry;
                    if (const ReplicaEntry* known = table_.find(gone)) entry = *known;
                    entry.identifier = std::string(newItemPrefix) + edit.key;
                    entry.parent = edit.parent;
                    entry.name = edit.name;
                    entry.isFolder = false;
                    entry.version = {};
                    applyLocked({entry}, {gone});
                    edit.identifier = entry.identifier;
                    edit.isNew = true;
                    edit.base = {};
                    static_cast<void>(answerOf([&] { saveJournal(); }));
                }
                queue_.schedule(edit.number, now);
                break;
            // Passing failures are retried after the queue's back-off.
            case SendResult::retry: queue_.failed(edit.number, now); break;
            // A lasting failure keeps the edit, and its journal file, for the next start, but
            // nothing sends it again in this run.
            case SendResult::stop:
                edit.stopped = true;
                queue_.forget(edit.number);
                break;
            case SendResult::cancelled: break;
        }
        // The conflict branch may have dropped the edit already. settle decides what comes next
        // for one that remains.
        if (edits_.contains(edit.number)) settle(sending.edit);
    }
    if (stale) {
        // The deletion runs after the lock is released, and its failure is ignored.
        static_cast<void>(answerOf([&] { changeCalls().deleteItem(stale->identifier, stale->version, 0); }));
    }
    if (listParent) {
        // Shows the conflict copy at once.
        static_cast<void>(answerOf([&] {
            std::vector<ReplicaEntry> listed;
            for (const auto& item : changeCalls().listItems(*listParent)) listed.push_back(replicaEntryOf(*item));
            apply(listed, {});
        }));
    }
}

}  // namespace orvel::host
