#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/files/unique_fd.h"
#include "fileprovider/host/mount/content_cache.h"
#include "fileprovider/host/mount/dirty_journal.h"
#include "fileprovider/host/mount/replica_table.h"
#include "fileprovider/host/mount/upload_queue.h"
#include "platform/fileprovider/item.h"

namespace orvel::host {

// One local edit of a file: its contents live in a file of the dirty folder
// from the first writable open until the service has them. Shared by the
// descriptors writing it and the upload sending it; every field is guarded
// by the lock of the LocalEdits that holds it.
struct Edit {
    std::uint64_t number = 0;       // its name in the upload schedule
    std::string key;                // its file in the dirty folder (see DirtyJournal)
    fp::ItemIdentifier identifier;  // the service's, or a local one while new
    bool isNew = false;
    fp::ItemIdentifier parent;
    std::string name;      // the service's name
    fp::ItemVersion base;  // the item's version the edit started from
    int writers = 0;
    // Counts writes and truncations; what was sent is `sentChanges`.
    std::uint64_t changes = 0;
    std::uint64_t sentChanges = 0;
    // Counts renames and replacements, so an upload under way sees that what
    // it sent no longer stands for this edit.
    std::uint64_t moves = 0;
    bool uploading = false;
    // Due while an earlier edit of the same item was being sent: sent once that ends.
    bool waitsForTurn = false;
    // Failed in a way retrying cannot mend: kept, sent again next run.
    bool stopped = false;
    // Deleted by the user: the file goes with its last descriptor.
    bool removed = false;
    // The service may already hold what was sent last without an answer
    // having said so (an edit found after a crash, a send cut off midway):
    // the next send first looks whether the service has these bytes.
    bool uncertain = false;
};

// What one upload sends, taken under the lock.
struct Sending {
    std::shared_ptr<Edit> edit;
    std::uint64_t changes = 0;
    std::uint64_t moves = 0;
    bool isNew = false;
    bool uncertain = false;
    fp::TemplateItem item;
    fp::ItemVersion base;
    std::filesystem::path file;
};

// How an upload ended.
struct SendOutcome {
    enum class Result {
        sent,       // the service holds the edit: `item` is the item now
        conflict,   // the extension kept the edit as a copy beside `item`
        recreate,   // the item is gone from the service: send it as a new file
        retry,      // failed for now: sent again after a back-off
        stop,       // refused for good: kept, sent again at the next start
        cancelled,  // the mount is stopping
    };
    Result result = Result::retry;
    std::shared_ptr<const fp::Item> item;
};

// What the uploader does on the network once an outcome is taken in.
struct AfterSend {
    // A creation that stands for nothing any more (the file was renamed or
    // removed while it was sent): deleted again.
    std::optional<ReplicaEntry> staleCreation;
    // A folder that gained a conflict copy: listed, so the copy shows at once.
    std::optional<fp::ItemIdentifier> listFolder;
};

// The mount's local edits: their records (Edit), the dirty folder with its
// journal, and when each is due to be sent. Works on the table and cache of
// the drive that holds it and is guarded by that drive's lock: not
// thread-safe itself. Failures to write the dirty folder throw fp::Error.
class LocalEdits {
public:
    // The identifier of a new file until its creation is answered. No
    // identifier of the extension has this form (the containers, "space."
    // and the service's ids).
    [[nodiscard]] static bool isLocalIdentifier(std::string_view identifier);

    // Creates the dirty folder (0700) when missing.
    LocalEdits(std::filesystem::path dirtyFolder, ReplicaTable& table, ContentCache& cache);

    [[nodiscard]] std::filesystem::path fileOf(const Edit& edit) const { return journal_.fileOf(edit.key); }
    [[nodiscard]] const std::filesystem::path& folder() const noexcept { return journal_.folder(); }

    // The live edit of an item.
    [[nodiscard]] std::shared_ptr<Edit> of(std::string_view identifier) const;
    // The edit stands for another item from now on.
    void reassign(const std::shared_ptr<Edit>& edit, const fp::ItemIdentifier& identifier);
    // A new, empty file in the dirty folder, named by the key returned.
    [[nodiscard]] std::string newEmptyFile() const;
    // Moves `file` (the cached or downloaded contents of an item) into the
    // dirty folder; the key returned names it there.
    [[nodiscard]] std::string takeFile(const std::filesystem::path& file) const;
    // Begins the edit of `entry` whose contents are the file named by `key`,
    // and records it before returning: a kill from then on finds it.
    [[nodiscard]] std::shared_ptr<Edit> begin(const ReplicaEntry& entry, std::string key, fp::ItemVersion base,
                                              bool isNew);
    // A new file: its table entry (with a local identifier), its edit, and
    // its file open for reading and writing.
    struct NewFile {
        std::shared_ptr<Edit> edit;
        UniqueFd descriptor;
    };
    [[nodiscard]] NewFile beginNewFile(const fp::ItemIdentifier& parent, const std::string& name);

    // Rewrites the edit's record, with its parent and name as the table has them.
    void saveRecord(const std::shared_ptr<Edit>& edit);
    // The same where a failure only leaves the record a step behind (the next
    // start sends the edit from what it says).
    void saveRecordQuietly(const std::shared_ptr<Edit>& edit) noexcept;
    // The edit's contents and record reach the disk (a program asked for it).
    void flushToDisk(const Edit& edit) const { journal_.flushToDisk(edit.key); }

    // A descriptor of the edit closed, or its upload ended: once no writer
    // and no upload holds it, the edit is sent (when something is unsent),
    // or becomes the cached contents at its base version and ends.
    void settle(const std::shared_ptr<Edit>& edit);
    // The user deleted the file: the edit goes with its last descriptor.
    void markRemoved(const std::shared_ptr<Edit>& edit);

    // The edits a previous run left: back in the table and due to be sent.
    void recover();

    // When the next edit is due to be sent; none when nothing is.
    [[nodiscard]] std::optional<UploadQueue::TimePoint> nextDue() const { return queue_.nextDue(); }
    // The earliest due edit as an upload sends it, taken off the schedule
    // and marked uploading. None when nothing due can be sent now.
    [[nodiscard]] std::optional<Sending> takeDue(UploadQueue::TimePoint now);
    // Takes an upload's outcome into the edit and the table.
    [[nodiscard]] AfterSend finish(const Sending& sending, const SendOutcome& outcome, UploadQueue::TimePoint now);
    // The service answers again: edits waiting for a retry are due now.
    void retryNow(UploadQueue::TimePoint now);

private:
    // Creates the empty file of `key` in the dirty folder, open for reading and writing.
    [[nodiscard]] UniqueFd createFile(const std::string& key) const;
    void drop(const std::shared_ptr<Edit>& edit);
    [[nodiscard]] DirtyRecord recordOf(Edit& edit) const;
    // Whether another edit of the edit's item is being sent.
    [[nodiscard]] bool itemIsBeingSent(const Edit& edit) const;
    [[nodiscard]] std::shared_ptr<Edit> add(const ReplicaEntry& entry, std::string key, fp::ItemVersion base,
                                            bool isNew);
    void unindex(const std::shared_ptr<Edit>& edit);

    DirtyJournal journal_;
    ReplicaTable& table_;
    ContentCache& cache_;
    std::map<std::uint64_t, std::shared_ptr<Edit>> edits_;
    // The same edits by the item they stand for (an item may have a removed
    // edit still being sent beside its live one).
    std::multimap<fp::ItemIdentifier, std::shared_ptr<Edit>, std::less<>> byItem_;
    std::uint64_t nextNumber_ = 1;
    UploadQueue queue_;
};

}  // namespace orvel::host
