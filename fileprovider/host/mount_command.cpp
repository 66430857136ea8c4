/*
 * Runs the `mount` command from start to end. It checks the folder, loads the replica table kept
 * under the domain's host/mount state folder and fills it from the root's listing and the working
 * set's changes. It then starts sending local edits and saves the table and the path map. Last, it
 * serves the mount until serveMount returns, stops writing and saves the table again. Read calls
 * go through ExtensionCalls, which gives each call a fresh deadline; the calls of writing are
 * built from the timer and deadline each send brings.
 */
#include "fileprovider/host/mount_command.h"

#include <chrono>
#include <ostream>

#include "common/json/json_writer.h"
#include "fileprovider/host/cancel_timer.h"
#include "fileprovider/host/content_cache.h"
#include "fileprovider/host/fuse_mount.h"
#include "fileprovider/host/host_commands.h"
#include "fileprovider/host/host_error.h"
#include "fileprovider/host/mounted_drive.h"
#include "fileprovider/host/replica_table.h"
#include "fileprovider/host/stored_anchor.h"
#include "fileprovider/host/transfer_tally.h"

namespace orvel::host {
namespace {

// Longer than the longest transfer the extension allows (an hour).
constexpr std::chrono::minutes answerTimeout{75};

// The calls the mount makes on the extension, each with its own deadline.
class ExtensionCalls {
public:
    ExtensionCalls(fp::ReplicatedExtension& extension, StoredAnchor anchor)
        : extension_(extension), anchor_(std::move(anchor)), timer_(std::nullopt), discarded_(nullptr) {}

    [[nodiscard]] HostCommands commands() {
        // Each commands() sets its deadline from now (75 minutes), so a call made late in the run
        // is not bounded by the time an earlier one began.
        return HostCommands(extension_, anchor_, timer_, discarded_, std::chrono::steady_clock::now() + answerTimeout);
    }

private:
    fp::ReplicatedExtension& extension_;
    StoredAnchor anchor_;
    CancelTimer timer_;
    // An ostream built on a null buffer is in a failed state, so anything written to it is
    // dropped.
    std::ostream discarded_;  // the mount prints nothing
};

// A change with `updated` set becomes an entry; any other change removes its `deleted` identifier.
// Both lists go to the drive in a single apply.
void applyChanges(MountedDrive& drive, const std::vector<Change>& changes) {
    std::vector<ReplicaEntry> updated;
    std::vector<fp::ItemIdentifier> deleted;
    for (const Change& change : changes) {
        if (change.updated) {
            updated.push_back(replicaEntryOf(*change.updated));
        } else {
            deleted.push_back(change.deleted);
        }
    }
    drive.apply(updated, deleted);
}

std::vector<ReplicaEntry> entriesOf(const fp::ItemList& items) {
    std::vector<ReplicaEntry> entries;
    for (const std::shared_ptr<const fp::Item>& item : items) entries.push_back(replicaEntryOf(*item));
    return entries;
}

// Stops showing paths under the mount point once it is gone.
struct ClearMountPointOnExit {
    const fp::DomainManager& manager;
    // The destructor may run while an exception from serving is unwinding, so it must not throw.
    ~ClearMountPointOnExit() {
        try {
            manager.clearMountPoint();
        } catch (...) {
            // The domain may be gone already; its state went with it.
        }
    }
};

}  // namespace

void runMount(fp::ReplicatedExtension& extension, const fp::DomainManager& manager, const std::filesystem::path& folder,
              std::ostream& out) {
    std::error_code error;
    // The error_code overloads do not throw: a failed lookup and a path that is not a directory
    // both end in the same HostError, naming the folder as it was given.
    const std::filesystem::path mountPoint = std::filesystem::absolute(folder, error);
    if (error || !std::filesystem::is_directory(mountPoint, error)) {
        throw HostError(folder.string() + " is not a folder");
    }
    const std::filesystem::path state = manager.folder().path() / "host" / "mount";
    const std::filesystem::path tableFile = state / "replica.json";
    const StoredAnchor anchor(state / "anchor");
    ReplicaTable stored = ReplicaTable::load(tableFile);
    // Changes since an anchor only make sense on top of the table they followed.
    if (stored.size() <= 1) std::filesystem::remove(anchor.file(), error);

    ContentCache cache(state / "cache");
    ExtensionCalls calls(extension, anchor);
    TransferTally tally;
    std::ostream discarded(nullptr);  // the calls of writing print nothing either
    // The fetch builds fresh commands for each download, so every download gets its own deadline.
    // `calls` is declared before `drive`, so it outlives the drive that holds this reference.
    MountedDrive drive(std::move(stored), cache, [&calls](const fp::ItemIdentifier& identifier) {
        return calls.commands().fetchContents(identifier);
    });
    // The root's listing goes in first and the working set's changes go on top of it. Only the
    // pair's first member, the changes, is used.
    drive.apply(entriesOf(calls.commands().listItems(fp::ItemIdentifier(fp::rootContainer))), {});
    applyChanges(drive, calls.commands().workingSetChanges().first);
    // These lambdas hold references to locals of this function; writing is stopped below before
    // those locals go.
    drive.startWriting(MountedDrive::Writing{
        .calls =
            [&](CancelTimer& timer, std::chrono::steady_clock::time_point deadline) {
                return HostCommands(extension, anchor, timer, discarded, deadline);
            },
        .dirtyFolder = manager.folder().dirtyFolder(),
        .connected =
            [&manager] {
                // An fp::Error while asking counts as not connected; any other exception leaves
                // the lambda.
                try {
                    return manager.isConnected();
                } catch (const fp::Error&) {
                    return false;
                }
            },
        .tally = tally,
    });
    // The table is saved before the path map is written from the same copy, so the two agree.
    const ReplicaTable filled = drive.table();
    filled.save(tableFile);

    manager.setMountPoint(mountPoint);
    // Declared just after the mount point is set, so the mount point is cleared on every later
    // exit, thrown ones included.
    ClearMountPointOnExit clear{manager};
    manager.writePathMap(filled.pathMap());
    serveMount(drive, mountPoint, [&] {
        json::Writer writer;
        // A single JSON line, flushed at once, so a reader waiting on `out` sees it as soon as the
        // folder shows the drive.
        out << writer.beginObject().member("mounted", mountPoint.string()).endObject().text() << '\n';
        out.flush();
    });
    // Sending stops before the last save, so no send changes the table after it is stored.
    drive.stopWriting();
    drive.table().save(tableFile);
}

}  // namespace orvel::host
