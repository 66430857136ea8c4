#include "fileprovider/host/mount/local_edits.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "common/files/remove_quietly.h"
#include "common/time/clock.h"
#include "common/time/file_time.h"
#include "platform/fileprovider/content_type.h"
#include "platform/fileprovider/file_error.h"

namespace orvel::host {
namespace {

constexpr std::string_view newItemPrefix = "orvel.new.";
// How long a closed file rests before it is sent: a burst of writes (an
// archive unpacked, a folder copied, an editor saving twice) is not slowed
// by uploads running beside it, and a file rewritten at once is sent once.
constexpr std::chrono::seconds restBeforeSending{1};

fp::Error fileFailure(const std::error_code& error) {
    return fp::fileError(std::system_error(error), fp::FileAccess::writing);
}

// Moves a file into the dirty folder; a copy when it lies on another file system.
void moveFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code error;
    std::filesystem::rename(from, to, error);
    if (error == std::errc::cross_device_link) {
        std::filesystem::copy_file(from, to, error);
        if (!error) ::chmod(to.c_str(), 0600);
        removeQuietly(from);
    }
    if (error) throw fileFailure(error);
}

}  // namespace

bool LocalEdits::isLocalIdentifier(std::string_view identifier) { return identifier.starts_with(newItemPrefix); }

LocalEdits::LocalEdits(std::filesystem::path dirtyFolder, ReplicaTable& table, ContentCache& cache)
    : journal_(std::move(dirtyFolder)), table_(table), cache_(cache) {}

std::shared_ptr<Edit> LocalEdits::of(std::string_view identifier) const {
    const auto [first, last] = byItem_.equal_range(identifier);
    for (auto found = first; found != last; ++found) {
        if (!found->second->removed) return found->second;
    }
    return nullptr;
}

void LocalEdits::unindex(const std::shared_ptr<Edit>& edit) {
    const auto [first, last] = byItem_.equal_range(edit->identifier);
    for (auto found = first; found != last; ++found) {
        if (found->second == edit) {
            byItem_.erase(found);
            return;
        }
    }
}

void LocalEdits::reassign(const std::shared_ptr<Edit>& edit, const fp::ItemIdentifier& identifier) {
    unindex(edit);
    edit->identifier = identifier;
    byItem_.emplace(identifier, edit);
}

UniqueFd LocalEdits::createFile(const std::string& key) const {
    UniqueFd descriptor(::open(journal_.fileOf(key).c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!descriptor) throw fileFailure(std::error_code(errno, std::generic_category()));
    return descriptor;
}

std::string LocalEdits::newEmptyFile() const {
    std::string key = DirtyJournal::newKey();
    static_cast<void>(createFile(key));
    return key;
}

std::string LocalEdits::takeFile(const std::filesystem::path& file) const {
    std::string key = DirtyJournal::newKey();
    moveFile(file, journal_.fileOf(key));
    return key;
}

std::shared_ptr<Edit> LocalEdits::add(const ReplicaEntry& entry, std::string key, fp::ItemVersion base, bool isNew) {
    auto edit = std::make_shared<Edit>();
    edit->number = nextNumber_++;
    edit->key = std::move(key);
    edit->identifier = entry.identifier;
    edit->isNew = isNew;
    edit->parent = entry.parent;
    edit->name = entry.name;
    edit->base = std::move(base);
    edits_.emplace(edit->number, edit);
    byItem_.emplace(edit->identifier, edit);
    return edit;
}

std::shared_ptr<Edit> LocalEdits::begin(const ReplicaEntry& entry, std::string key, fp::ItemVersion base, bool isNew) {
    std::shared_ptr<Edit> edit = add(entry, std::move(key), std::move(base), isNew);
    try {
        // Before any write is acknowledged: a kill from now on finds the edit.
        journal_.create(recordOf(*edit));
    } catch (...) {
        unindex(edit);
        edits_.erase(edit->number);
        throw;
    }
    return edit;
}

LocalEdits::NewFile LocalEdits::beginNewFile(const fp::ItemIdentifier& parent, const std::string& name) {
    const std::string key = DirtyJournal::newKey();
    UniqueFd descriptor = createFile(key);
    ReplicaEntry entry;
    entry.identifier = std::string(newItemPrefix) + key;
    entry.parent = parent;
    entry.name = name;
    entry.modified = systemNow();
    table_.apply({entry});
    try {
        std::shared_ptr<Edit> edit = begin(entry, key, {}, true);
        // A new file is sent even when nothing is written to it.
        edit->changes = 1;
        return NewFile{std::move(edit), std::move(descriptor)};
    } catch (...) {
        table_.apply({}, {entry.identifier});
        removeQuietly(journal_.fileOf(key));
        throw;
    }
}

DirtyRecord LocalEdits::recordOf(Edit& edit) const {
    if (const ReplicaEntry* entry = table_.find(edit.identifier)) {
        edit.parent = entry->parent;
        edit.name = entry->name;
    }
    return DirtyRecord{
        .key = edit.key,
        .identifier = edit.isNew ? std::nullopt : std::optional(edit.identifier),
        .parent = edit.parent,
        .name = edit.name,
        .base = edit.base,
    };
}

void LocalEdits::saveRecord(const std::shared_ptr<Edit>& edit) { journal_.save(recordOf(*edit)); }

void LocalEdits::saveRecordQuietly(const std::shared_ptr<Edit>& edit) noexcept {
    try {
        saveRecord(edit);
    } catch (...) {
        // The next start sends the edit from what the record says.
    }
}

void LocalEdits::drop(const std::shared_ptr<Edit>& edit) {
    journal_.forget(edit->key);
    removeQuietly(journal_.fileOf(edit->key));
    unindex(edit);
    edits_.erase(edit->number);
    queue_.forget(edit->number);
}

void LocalEdits::markRemoved(const std::shared_ptr<Edit>& edit) {
    edit->removed = true;
    ++edit->moves;
    // A kill from now on must not bring it back; its file goes with its last descriptor.
    journal_.forget(edit->key);
    settle(edit);
}

void LocalEdits::settle(const std::shared_ptr<Edit>& edit) {
    if (edit->writers > 0 || edit->uploading) return;
    if (edit->removed) return drop(edit);
    if (edit->stopped) return;
    if (edit->changes != edit->sentChanges) {
        // A failed edit keeps its back-off.
        if (!queue_.isDue(edit->number)) {
            queue_.schedule(edit->number, std::chrono::steady_clock::now() + restBeforeSending);
        }
        return;
    }
    // Nothing left to send: the file holds the item's contents at its base version.
    try {
        cache_.store(edit->identifier, edit->base.contentVersion, journal_.fileOf(edit->key));
    } catch (...) {
        // Only a copy of what the service holds: fetched again when opened.
    }
    drop(edit);
}

void LocalEdits::recover() {
    const std::vector<DirtyRecord> records = journal_.recover();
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
        std::shared_ptr<Edit> edit = add(entry, record.key, record.base, !record.identifier);
        // Whatever it holds was never confirmed as sent, and may have been.
        edit->changes = 1;
        edit->uncertain = true;
        queue_.schedule(edit->number, std::chrono::steady_clock::now());
    }
    // New files of a table stored meanwhile whose edits did not survive.
    std::vector<fp::ItemIdentifier> orphans;
    for (fp::ItemIdentifier& identifier : table_.identifiersStartingWith(newItemPrefix)) {
        if (!of(identifier)) orphans.push_back(std::move(identifier));
    }
    if (!shown.empty() || !orphans.empty()) table_.apply(shown, orphans);
}

bool LocalEdits::itemIsBeingSent(const Edit& edit) const {
    const auto [first, last] = byItem_.equal_range(edit.identifier);
    for (auto other = first; other != last; ++other) {
        if (other->second.get() != &edit && other->second->uploading) return true;
    }
    return false;
}

std::optional<Sending> LocalEdits::takeDue(UploadQueue::TimePoint now) {
    const std::optional<std::uint64_t> number = queue_.takeDue(now);
    if (!number) return std::nullopt;
    const auto found = edits_.find(*number);
    if (found == edits_.end()) return std::nullopt;
    const std::shared_ptr<Edit> edit = found->second;
    // Sent when its last writer closes; a removed one has nothing to send.
    if (edit->writers > 0 || edit->removed || edit->uploading) return std::nullopt;
    // One send of an item at a time, in the order its edits were made.
    if (itemIsBeingSent(*edit)) {
        edit->waitsForTurn = true;
        return std::nullopt;
    }
    if (const ReplicaEntry* entry = table_.find(edit->identifier)) {
        edit->parent = entry->parent;
        edit->name = entry->name;
    }
    Sending sending;
    sending.edit = edit;
    sending.changes = edit->changes;
    sending.moves = edit->moves;
    sending.isNew = edit->isNew;
    sending.uncertain = edit->uncertain;
    sending.base = edit->base;
    sending.file = journal_.fileOf(edit->key);
    sending.item.identifier = edit->isNew ? fp::ItemIdentifier() : edit->identifier;
    sending.item.parentIdentifier = edit->parent;
    sending.item.name = edit->name;
    sending.item.type = fp::ContentType::fromFilename(edit->name).value_or(fp::ContentType::data());
    sending.item.version = edit->base;
    struct stat status {};
    if (::stat(sending.file.c_str(), &status) == 0) {
        sending.item.size = static_cast<std::int64_t>(status.st_size);
        sending.item.modified = dateOf(status.st_mtim);
    }
    edit->uploading = true;
    return sending;
}

AfterSend LocalEdits::finish(const Sending& sending, const SendOutcome& outcome, UploadQueue::TimePoint now) {
    using Result = SendOutcome::Result;
    AfterSend after;
    Edit& edit = *sending.edit;
    edit.uploading = false;
    const bool current = edit.moves == sending.moves;
    switch (outcome.result) {
        case Result::sent:
        case Result::conflict: {
            const ReplicaEntry reported = replicaEntryOf(*outcome.item);
            queue_.succeeded(edit.number);
            edit.uncertain = false;
            if (sending.isNew && !current) {
                // Renamed or removed while it was being created: what was
                // created stands for nothing now.
                after.staleCreation = reported;
                break;
            }
            if (sending.isNew) {
                table_.replace(edit.identifier, reported);
                reassign(sending.edit, reported.identifier);
                edit.isNew = false;
                edit.base = reported.version;
                edit.sentChanges = sending.changes;
            } else if (outcome.result == Result::conflict) {
                // The extension kept the edit as a copy beside the item; the
                // item itself is the service's version.
                if (current) table_.apply({reported});
                try {
                    cache_.forget(reported.identifier);
                } catch (const fp::Error&) {
                    // A stale copy is replaced at the next download.
                }
                after.listFolder = reported.parent;
                if (current && edit.changes == sending.changes && edit.writers == 0) {
                    drop(sending.edit);
                } else {
                    // Later writes start from the edit, not from the
                    // service's version: they go to a copy as well.
                    edit.sentChanges = sending.changes;
                }
            } else {
                // An item deleted or replaced meanwhile must not come back,
                // but a deletion waiting for this upload needs its version.
                if (current) table_.apply({reported});
                if (edit.identifier == reported.identifier) edit.base = reported.version;
                if (current) edit.sentChanges = sending.changes;
            }
            if (edits_.contains(edit.number)) saveRecordQuietly(sending.edit);
            break;
        }
        case Result::recreate:
            if (current && !edit.removed) {
                ReplicaEntry entry;
                if (const ReplicaEntry* known = table_.find(edit.identifier)) entry = *known;
                entry.identifier = std::string(newItemPrefix) + edit.key;
                entry.parent = edit.parent;
                entry.name = edit.name;
                entry.isFolder = false;
                entry.version = {};
                table_.replace(edit.identifier, entry);
                reassign(sending.edit, entry.identifier);
                edit.isNew = true;
                edit.base = {};
                saveRecordQuietly(sending.edit);
            }
            queue_.schedule(edit.number, now);
            break;
        case Result::retry:
        case Result::stop:
            // The service may have taken it before the failure.
            edit.uncertain = true;
            if (edit.changes != sending.changes) {
                // Written while it was sent: the failure may be the service
                // refusing bytes that changed under the upload. The new ones go next.
                queue_.schedule(edit.number, now + restBeforeSending);
            } else if (outcome.result == Result::retry) {
                queue_.failed(edit.number, now);
            } else {
                edit.stopped = true;
                queue_.forget(edit.number);
            }
            break;
        case Result::cancelled: edit.uncertain = true; break;
    }
    if (edits_.contains(edit.number)) settle(sending.edit);
    // The item's next edit may go now.
    const auto [first, last] = byItem_.equal_range(sending.edit->identifier);
    for (auto other = first; other != last; ++other) {
        if (other->second->waitsForTurn) {
            other->second->waitsForTurn = false;
            queue_.schedule(other->second->number, now);
        }
    }
    return after;
}

void LocalEdits::retryNow(UploadQueue::TimePoint now) { queue_.retryWaiting(now); }

}  // namespace orvel::host
