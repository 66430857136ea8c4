#pragma once

#include <sys/stat.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "fileprovider/host/cancel_timer.h"
#include "fileprovider/host/extension_client.h"
#include "fileprovider/host/mount/content_cache.h"
#include "fileprovider/host/mount/dirty_journal.h"
#include "fileprovider/host/mount/errno_table.h"
#include "fileprovider/host/mount/replica_table.h"
#include "fileprovider/host/mount/transfer_tally.h"
#include "fileprovider/host/mount/upload_queue.h"

namespace orvel::host {

// What the mount answers, apart from the kernel's interface: paths are the
// kernel's ("/" is the root of the mount), answers are 0 or -errno. Listings
// and attributes come from the replica table alone; only opening a file
// whose contents are not cached waits, for the download, and changes of
// folders and names wait for the extension's answer. Thread-safe: the
// kernel's requests come on several threads.
//
// Edited contents live in the dirty folder (see DirtyJournal) from the first
// writable open until the service has them: when the last writable
// descriptor of a file closes, its edit is sent in the background (a
// modification with the version the edit started from, or the creation of a
// new file), tried again with back-off when that fails, and then becomes the
// cached contents. A new file is an entry of the table with a local
// identifier until its creation is answered.
class MountedDrive {
public:
    // Downloads an item's contents (see ExtensionClient::fetchContents).
    using Fetch = std::function<ExtensionClient::Contents(const fp::ItemIdentifier&)>;

    // What writing needs besides the table and the cache.
    struct Writing {
        // The extension's calls for one change, answered by `deadline`;
        // `timer` cancels the call waited on.
        std::function<ExtensionClient(CancelTimer& timer, std::chrono::steady_clock::time_point deadline)> calls;
        std::filesystem::path dirtyFolder;
        // Whether the domain is connected now: nothing is sent while it is not.
        std::function<bool()> connected;
        TransferTally& tally;
    };

    MountedDrive(ReplicaTable table, ContentCache& cache, Fetch fetch);
    ~MountedDrive();
    MountedDrive(const MountedDrive&) = delete;
    MountedDrive& operator=(const MountedDrive&) = delete;

    // Takes writes from now on: the edits a previous run left in the dirty
    // folder come back into the table and are sent, as new ones will be.
    // Without it the mount is read-only. Failures throw fp::Error.
    void startWriting(Writing writing);
    // Stops sending (a running upload is cancelled; its edit stays in the
    // dirty folder for the next run). Also done by the destructor.
    void stopWriting();

    // Whether `identifier` is the local one of a new file not created on the
    // service yet: no listing of the service holds it, so none may drop it.
    [[nodiscard]] static bool isLocalIdentifier(std::string_view identifier);

    // Takes reported changes into the table. Reported deletions of new files
    // and of items with an edit not yet sent are held back, so that a report
    // never drops a local edit.
    void apply(const std::vector<ReplicaEntry>& updated, const std::vector<fp::ItemIdentifier>& deleted);
    // A copy of the table as it is now (to store it).
    [[nodiscard]] ReplicaTable table() const;
    // Moves on with every change of the table, so that whoever stores it
    // (and the path map) knows when to do so again.
    [[nodiscard]] std::uint64_t generation() const;

    // The item's entry as the table has it now.
    [[nodiscard]] std::optional<ReplicaEntry> entry(std::string_view identifier) const;
    // Whether the table holds any item of the folder.
    [[nodiscard]] bool hasChildren(std::string_view identifier) const;
    // The item at `path` (the kernel's form), if the table knows one.
    [[nodiscard]] std::optional<fp::ItemIdentifier> identifierAt(std::string_view path) const;

    [[nodiscard]] int attributes(std::string_view path, struct stat& status) const;
    // The folder's entries by local name with their attributes.
    [[nodiscard]] int list(std::string_view path, std::vector<std::pair<std::string, struct stat>>& entries) const;
    // A descriptor of the file's contents (the local edit when there is
    // one), for reading or, with O_WRONLY or O_RDWR, for writing (O_TRUNC
    // and O_APPEND honoured). Given back through `release`.
    [[nodiscard]] int open(std::string_view path, int flags);
    // A descriptor of the cached contents for reading; the caller closes it.
    [[nodiscard]] int openForReading(std::string_view path, int flags);
    // Makes a new, empty file and opens it for writing.
    [[nodiscard]] int create(std::string_view path, int flags);
    // Writes through a descriptor of `open` or `create`: the count written or -errno.
    [[nodiscard]] int write(int descriptor, const char* bytes, std::size_t size, off_t offset);
    // The file's size, through a writable descriptor when one is given.
    [[nodiscard]] int truncate(std::string_view path, off_t size, std::optional<int> descriptor);
    [[nodiscard]] int synchronize(int descriptor);
    // Closes a descriptor of `open` or `create`; the last writable one of an
    // edited file sends the edit.
    int release(int descriptor);

    [[nodiscard]] int makeFolder(std::string_view path);
    // RENAME_NOREPLACE is honoured, RENAME_EXCHANGE refused (EINVAL). A file
    // renamed over another one gives it its contents: the replaced item keeps
    // its identifier, the renamed one goes (how editors save).
    [[nodiscard]] int rename(std::string_view from, std::string_view to, unsigned int flags);
    [[nodiscard]] int removeFile(std::string_view path);
    [[nodiscard]] int removeFolder(std::string_view path);

private:
    // One local edit of a file (see DirtyRecord); shared with the descriptors
    // writing it and a running upload.
    struct Edit {
        std::uint64_t number = 0;  // its name in the upload queue
        std::string key;
        fp::ItemIdentifier identifier;  // the service's, or a local one while new
        bool isNew = false;
        fp::ItemIdentifier parent;
        std::string name;
        fp::ItemVersion base;
        int writers = 0;
        // Counts writes and truncations; what was sent is `sentChanges`.
        std::uint64_t changes = 0;
        std::uint64_t sentChanges = 0;
        // Counts renames and replacements, so an upload under way sees that
        // what it sent no longer stands for this edit.
        std::uint64_t moves = 0;
        bool uploading = false;
        // Failed in a way retrying cannot mend: kept, sent again next run.
        bool stopped = false;
        // Deleted by the user: the file goes with its last descriptor.
        bool removed = false;
    };
    // What an upload sends, taken under the lock.
    struct Sending {
        std::shared_ptr<Edit> edit;
        std::uint64_t changes = 0;
        std::uint64_t moves = 0;
        bool isNew = false;
        fp::TemplateItem item;
        fp::ItemVersion base;
        std::filesystem::path file;
    };
    enum class SendResult { sent, conflict, recreate, retry, stop, cancelled };

    [[nodiscard]] struct stat statusOf(const ReplicaEntry& entry) const;
    void applyLocked(const std::vector<ReplicaEntry>& updated, const std::vector<fp::ItemIdentifier>& deleted);
    [[nodiscard]] std::shared_ptr<Edit> editOf(std::string_view identifier) const;
    [[nodiscard]] std::shared_ptr<Edit> addEdit(const ReplicaEntry& entry, std::string key, fp::ItemVersion base,
                                                bool isNew);
    // The item's edit, begun from its cached or downloaded contents when
    // there is none. `lock` is held on entry and on return, released while
    // downloading. Failures throw fp::Error.
    [[nodiscard]] std::shared_ptr<Edit> editFor(std::unique_lock<std::mutex>& lock,
                                                const fp::ItemIdentifier& identifier);
    [[nodiscard]] int attach(const std::shared_ptr<Edit>& edit, int flags);
    void saveJournal();
    void dropEdit(const std::shared_ptr<Edit>& edit);
    void markRemoved(const std::shared_ptr<Edit>& edit);
    void settle(const std::shared_ptr<Edit>& edit);
    [[nodiscard]] bool editsAllowed() const { return writing_.has_value(); }
    [[nodiscard]] ExtensionClient changeCalls();
    [[nodiscard]] int renameOver(const ReplicaEntry& source, const ReplicaEntry& target);
    void recoverEdits();

    void sendLoop(std::stop_token stop);
    [[nodiscard]] std::optional<Sending> nextSending(std::stop_token stop);
    void send(Sending& sending);

    mutable std::mutex mutex_;
    ReplicaTable table_;
    std::uint64_t generation_ = 0;
    ContentCache& cache_;
    Fetch fetch_;
    uid_t owner_;
    gid_t group_;

    std::optional<Writing> writing_;
    std::optional<DirtyJournal> journal_;
    std::map<std::uint64_t, std::shared_ptr<Edit>> edits_;
    std::uint64_t nextEditNumber_ = 1;
    std::map<int, std::shared_ptr<Edit>> writable_;
    UploadQueue queue_;
    std::condition_variable_any wake_;
    // Cancels a running upload at stop; namespace changes use their own.
    CancelTimer uploadTimer_{std::nullopt};
    CancelTimer changeTimer_{std::nullopt};
    // Last: stopped before the members it uses go.
    std::jthread sender_;
};

}  // namespace orvel::host
