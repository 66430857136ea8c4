#pragma once

#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "common/files/unique_fd.h"
#include "fileprovider/host/cancel_timer.h"
#include "fileprovider/host/extension_client.h"
#include "fileprovider/host/mount/content_cache.h"
#include "fileprovider/host/mount/local_edits.h"
#include "fileprovider/host/mount/replica_table.h"
#include "fileprovider/host/mount/transfer_tally.h"
#include "fileprovider/host/mount/uploader.h"

namespace orvel::host {

// One file the kernel holds open through the mount.
struct OpenFile {
    UniqueFd descriptor;  // the local edit, or the cached contents
    // The edit written through it; none when it was opened for reading.
    std::shared_ptr<Edit> edit;
};

// What the mount answers, apart from the kernel's interface: paths are the
// kernel's ("/" is the root of the mount), answers are 0 or -errno. Listings
// and attributes come from the replica table alone; only opening a file
// whose contents are not cached waits, for the download, and changes of
// folders and names wait for the extension's answer. Thread-safe: the
// kernel's requests come on several threads.
//
// Written files are local edits (see LocalEdits) from the first writable
// open until the service has them: when the last writable descriptor of a
// file closes, its edit is sent in the background (see Uploader). A new file
// is an entry of the table with a local identifier until its creation is
// answered. What the service reports comes in through a ServiceRead, so that
// a report read before a change made here never undoes it.
class MountedDrive {
public:
    // Downloads an item's contents (see ExtensionClient::fetchContents).
    using Fetch = std::function<ExtensionClient::Contents(const fp::ItemIdentifier&)>;

    // What writing needs besides the table and the cache.
    struct Writing {
        // The extension's calls for one change or upload.
        Uploader::Calls calls;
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

    // The table as it is stored and its path map, taken at one moment
    // without copying the table.
    struct StoredForm {
        std::string text;
        fp::PathMap paths;
        std::uint64_t generation = 0;
    };
    [[nodiscard]] StoredForm storedForm() const;
    // Moves on with every change of the table (see ReplicaTable::generation).
    [[nodiscard]] std::uint64_t generation() const;

    // The item's entry as the table has it now.
    [[nodiscard]] std::optional<ReplicaEntry> entry(std::string_view identifier) const;
    // Whether the table holds any item of the folder.
    [[nodiscard]] bool hasChildren(std::string_view identifier) const;
    // The item at `path` (the kernel's form), if the table knows one.
    [[nodiscard]] std::optional<fp::ItemIdentifier> identifierAt(std::string_view path) const;

    [[nodiscard]] int attributes(std::string_view path, struct stat& status) const;
    // The attributes of an open file, also one whose name is gone.
    [[nodiscard]] int attributes(const OpenFile& file, struct stat& status) const;
    // The folder's entries by local name with their attributes.
    [[nodiscard]] int list(std::string_view path, std::vector<std::pair<std::string, struct stat>>& entries) const;
    // Opens the file's contents (the local edit when there is one) for
    // reading or, with O_WRONLY or O_RDWR, for writing (O_TRUNC and O_APPEND
    // honoured). Given back through `release`.
    [[nodiscard]] int open(std::string_view path, int flags, std::unique_ptr<OpenFile>& opened);
    // Makes a new, empty file and opens it for writing.
    [[nodiscard]] int create(std::string_view path, int flags, std::unique_ptr<OpenFile>& opened);
    // The count written, or -errno.
    [[nodiscard]] int write(const OpenFile& file, const char* bytes, std::size_t size, off_t offset);
    [[nodiscard]] int truncate(std::string_view path, off_t size);
    [[nodiscard]] int truncate(const OpenFile& file, off_t size);
    [[nodiscard]] int synchronize(const OpenFile& file);
    // The last writable descriptor of an edited file sends the edit.
    void release(std::unique_ptr<OpenFile> file);

    [[nodiscard]] int makeFolder(std::string_view path);
    // RENAME_NOREPLACE is honoured, RENAME_EXCHANGE refused (EINVAL). A file
    // renamed over another one gives it its contents: the replaced item keeps
    // its identifier, the renamed one goes (how editors save). A rename to
    // libfuse's hidden name (".fuse_hidden" and hex digits) is how it removes
    // a file that is still open: the file is removed and answers under that
    // name until the name is unlinked, after its last descriptor closed.
    [[nodiscard]] int rename(std::string_view from, std::string_view to, unsigned int flags);
    [[nodiscard]] int removeFile(std::string_view path);
    [[nodiscard]] int removeFolder(std::string_view path);

    // For the uploader: the next edit to send, once one is due and the
    // domain is connected (none when `stop` is requested meanwhile).
    [[nodiscard]] std::optional<Sending> nextSending(std::stop_token stop);
    // For the uploader: takes in how a send ended.
    [[nodiscard]] AfterSend finished(const Sending& sending, const SendOutcome& outcome);
    // The service answers again after failing: edits waiting out a back-off go now.
    void serviceAnswers();

private:
    friend class ServiceRead;

    [[nodiscard]] struct stat statusOf(const ReplicaEntry& entry) const;
    [[nodiscard]] struct stat fileStatus(const struct stat& local, bool gone) const;
    // Takes reported items in, leaving out what a change made here after
    // `since` (a ServiceRead's start) made stale. Requires the lock; the
    // items dropped from the table are added to `gone`.
    void applyReported(std::vector<ReplicaEntry> updated, const std::vector<fp::ItemIdentifier>& deleted,
                       std::uint64_t since, std::vector<fp::ItemIdentifier>& gone);
    [[nodiscard]] bool changedHereSince(std::string_view identifier, std::uint64_t since) const;
    // A change of the namespace made here. Requires the lock.
    void noteLocalChange(const fp::ItemIdentifier& identifier);
    // Drops the cached contents of items no longer in the table.
    void forgetContents(const std::vector<fp::ItemIdentifier>& gone) noexcept;

    [[nodiscard]] int openForReading(std::string_view path, int flags, std::unique_ptr<OpenFile>& opened);
    // The item's edit, begun from its cached or downloaded contents when
    // there is none. `lock` is held on entry and on return, released while
    // downloading. Failures throw fp::Error.
    [[nodiscard]] std::shared_ptr<Edit> editFor(std::unique_lock<std::mutex>& lock,
                                                const fp::ItemIdentifier& identifier);
    // A writable descriptor of the edit. Requires the lock.
    [[nodiscard]] int attach(const std::shared_ptr<Edit>& edit, int flags, std::unique_ptr<OpenFile>& opened);
    [[nodiscard]] bool editsAllowed() const { return writing_.has_value(); }
    [[nodiscard]] ExtensionClient changeCalls();
    [[nodiscard]] int renameOver(const ReplicaEntry& source, const ReplicaEntry& target);
    // Removes the file at `path`; a file still open lives on under the
    // hidden name libfuse gives it (`hiddenAs`) until its last descriptor closes.
    [[nodiscard]] int unlinkFile(std::string_view path, std::optional<std::string_view> hiddenAs);

    mutable std::mutex mutex_;
    ReplicaTable table_;   // guarded by mutex_
    ContentCache& cache_;  // thread-safe itself
    const Fetch fetch_;
    const uid_t owner_;
    const gid_t group_;
    // Set by startWriting before the kernel's requests come, then only read.
    std::optional<Writing> writing_;
    // Guarded by mutex_, as is the table they share.
    std::optional<LocalEdits> edits_;
    // With mutex_: an edit became due, or an upload ended.
    std::condition_variable_any editsChanged_;
    // The number of the last change of the namespace made here, by item, so
    // that a report read before it does not undo it. Guarded by mutex_
    // (the count is read without it when a read starts).
    std::map<fp::ItemIdentifier, std::uint64_t, std::less<>> localChanges_;
    std::atomic<std::uint64_t> localChangeCount_ = 0;
    // The starts of the reads under way; guarded by readsMutex_, which may
    // be taken while mutex_ is held, never the other way round.
    mutable std::mutex readsMutex_;
    std::multiset<std::uint64_t> openReads_;
    // Files removed while open, by the hidden path libfuse renamed them to:
    // their edit (written on through descriptors) or their attributes then.
    struct HiddenFile {
        std::shared_ptr<Edit> edit;
        struct stat status {};
    };
    std::map<std::string, HiddenFile, std::less<>> hidden_;  // guarded by mutex_
    // Cancels the namespace changes' calls (thread-safe itself).
    CancelTimer changeTimer_{std::nullopt};
    // Last: stopped before the members it uses go.
    std::optional<Uploader> uploader_;
};

// One read of the service's state (changes, a listing, a download's item)
// under way, begun before its request is made: what it reports is taken
// into the drive, except where a change made through the mount after it
// began would be undone (an item made, renamed or removed here since, or a
// version older than the table's).
class ServiceRead {
public:
    // Never waits for the drive's lock.
    explicit ServiceRead(MountedDrive& drive);
    ~ServiceRead();
    ServiceRead(const ServiceRead&) = delete;
    ServiceRead& operator=(const ServiceRead&) = delete;

    void apply(std::vector<ReplicaEntry> updated, const std::vector<fp::ItemIdentifier>& deleted);
    // A folder's listing: its children the listing leaves out are gone.
    void applyListing(const fp::ItemIdentifier& folder, std::vector<ReplicaEntry> items);
    // The whole working set: every item it leaves out is gone.
    void applyWhole(std::vector<ReplicaEntry> items);
    // Requires the drive's lock (for a read made while holding it).
    void applyLocked(std::vector<ReplicaEntry> updated, std::vector<fp::ItemIdentifier>& gone);

private:
    MountedDrive& drive_;
    std::uint64_t start_;
};

}  // namespace orvel::host
