#include "fileprovider/host/mount/mount_command.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <ostream>
#include <set>

#include "common/files/private_folder.h"
#include "common/json/json_writer.h"
#include "fileprovider/host/cancel_timer.h"
#include "fileprovider/host/extension_client.h"
#include "fileprovider/host/host_error.h"
#include "fileprovider/host/mount/content_cache.h"
#include "fileprovider/host/mount/fuse_mount.h"
#include "fileprovider/host/mount/mount_lock.h"
#include "fileprovider/host/mount/mount_watcher.h"
#include "fileprovider/host/mount/mounted_drive.h"
#include "fileprovider/host/mount/periodic_task.h"
#include "fileprovider/host/mount/progress_reports.h"
#include "fileprovider/host/mount/replica_table.h"
#include "fileprovider/host/mount/running_downloads.h"
#include "fileprovider/host/mount/stale_mount.h"
#include "fileprovider/host/mount/table_refresh.h"
#include "fileprovider/host/mount/table_saver.h"
#include "fileprovider/host/mount/transfer_tally.h"
#include "fileprovider/host/stored_anchor.h"

namespace orvel::host {
namespace {

// Longer than the longest transfer the extension allows (an hour).
constexpr std::chrono::minutes answerTimeout{75};
// How long a first look into a folder waits for its listing before the
// table answers as it is: short next to the kernel's patience.
constexpr std::chrono::seconds listingPatience{2};
// How often the table is stored when it moved, and progress.json rewritten while transfers run.
constexpr std::chrono::seconds upkeepInterval{1};

// The calls the mount makes on the extension, each with its own deadline.
class ExtensionCalls {
public:
    explicit ExtensionCalls(fp::ReplicatedExtension& extension) : extension_(extension), timer_(std::nullopt) {}

    [[nodiscard]] ExtensionClient commands() {
        return ExtensionClient(extension_, timer_, std::chrono::steady_clock::now() + answerTimeout);
    }
    // Ends the call waiting now, and every later one at once.
    void cancel() { timer_.fireNow(); }

private:
    fp::ReplicatedExtension& extension_;
    CancelTimer timer_;
};

// Stops showing paths under the mount point once it is gone.
struct ClearMountPointOnExit {
    const fp::DomainManager& manager;
    ~ClearMountPointOnExit() {
        try {
            manager.clearMountPoint();
        } catch (...) {
            // The domain may be gone already; its state went with it.
        }
    }
};

// Ends the mount from another thread the way SIGTERM does, once the kernel
// serves it (before that, the signal would end the process on the spot). The
// signal goes to the thread that serves: libfuse's wait for the end is
// interrupted only there.
class MountStop {
public:
    // On the serving thread.
    void serving() {
        server_ = ::pthread_self();
        serving_ = true;
        if (requested_) raiseStop();
    }
    void request() {
        requested_ = true;
        if (serving_) raiseStop();
    }

private:
    void raiseStop() { ::pthread_kill(server_, SIGTERM); }

    pthread_t server_{};
    std::atomic<bool> serving_ = false;
    std::atomic<bool> requested_ = false;
};

}  // namespace

void runMount(fp::ReplicatedExtension& extension, const fp::DomainManager& manager, const std::filesystem::path& folder,
              std::ostream& out, const MountOptions& options) {
    std::error_code error;
    const std::filesystem::path mountPoint = std::filesystem::absolute(folder, error);
    if (error) throw HostError(folder.string() + " is not a folder");
    recoverStaleMount(mountPoint);
    if (!std::filesystem::is_directory(mountPoint, error)) throw HostError(folder.string() + " is not a folder");
    // Edits, the table and cached contents are written nowhere but in private folders.
    const std::filesystem::path state = requireHostFolder(manager, "mount");
    static_cast<void>(requireHostFolder(manager, "mount/cache"));
    try {
        requirePrivateFolders(manager.folder().path(), manager.folder().dirtyFolder());
    } catch (const std::system_error& failure) {
        throw HostError(failure.what());
    }
    const std::filesystem::path tableFile = state / "replica.json";
    const StoredAnchor storedAnchor(state / "anchor");
    ReplicaTable stored = ReplicaTable::load(tableFile);
    // Changes since an anchor only make sense on top of the table they followed.
    if (stored.size() <= 1) std::filesystem::remove(storedAnchor.file(), error);

    ContentCache cache(state / "cache", options.cacheCapacity);
    TransferTally tally;
    ExtensionCalls calls(extension);
    RunningDownloads downloads;
    MountedDrive drive(std::move(stored), cache, [&](const fp::ItemIdentifier& identifier) {
        const std::optional<ReplicaEntry> entry = drive.entry(identifier);
        const std::int64_t size = entry ? entry->size : 0;
        TransferTally::Ticket ticket(tally, fp::FileOperationKind::downloading, size);
        RunningDownloads::Entry running(downloads, ticket, size);
        return calls.commands().fetchContents(
            identifier, [&running](const std::shared_ptr<fp::Progress>& progress) { running.started(progress); });
    });
    // Without the service (offline, or refusing for a moment) the mount
    // starts from the table and the cache as they were stored, and the
    // watcher catches up once the service answers.
    ExtensionClient::WorkingSetChanges start{.anchor = storedAnchor.load()};
    bool caughtUp = false;
    try {
        ServiceRead read(drive);
        applyFolderListing(read, fp::ItemIdentifier(fp::rootContainer),
                           calls.commands().listItems(fp::ItemIdentifier(fp::rootContainer)));
        ExtensionClient::WorkingSetChanges reached = calls.commands().workingSetChangesSince(start.anchor);
        applyWorkingSetChanges(read, reached.changes, reached.whole);
        start = std::move(reached);
        caughtUp = true;
    } catch (const std::exception&) {
        // Served as stored; see above.
    }

    // Declared before the watcher, which uses them until it is destroyed.
    MountStop stop;
    ExtensionCalls watcherCalls(extension);
    std::optional<MountWatcher> watcher;
    TableSaver saver(
        drive, manager, tableFile, storedAnchor, [&] { return watcher ? watcher->anchor() : start.anchor; },
        options.flushIndex);
    // Stored by the upkeep a second after serving begins: the mount serves
    // without waiting for a whole large table to be written.
    // Edits an earlier run left unsent go first.
    drive.startWriting(MountedDrive::Writing{
        .calls =
            [&](CancelTimer& timer, std::chrono::steady_clock::time_point deadline) {
                return ExtensionClient(extension, timer, deadline);
            },
        .dirtyFolder = manager.folder().dirtyFolder(),
        .connected =
            [&manager] {
                try {
                    return manager.isConnected();
                } catch (const fp::Error&) {
                    return false;
                }
            },
        .tally = tally,
    });

    manager.setMountPoint(mountPoint);
    ClearMountPointOnExit clear{manager};
    watcher.emplace(
        drive, manager.folder(),
        MountWatcher::Calls{
            .changesSince =
                [&](const std::optional<fp::SyncAnchorData>& anchor) {
                    return watcherCalls.commands().workingSetChangesSince(anchor);
                },
            .listFolder =
                [&](const fp::ItemIdentifier& container) { return watcherCalls.commands().listItems(container); },
            .cancel = [&] { watcherCalls.cancel(); },
        },
        start.anchor, std::set<fp::ItemIdentifier, std::less<>>{fp::ItemIdentifier(fp::rootContainer)},
        [&] { stop.request(); });
    if (!caughtUp) watcher->refreshNow();
    ProgressReports reports(tally, [&](const fp::TransferFigures& uploading, const fp::TransferFigures& downloading) {
        manager.writeGlobalProgress(uploading, downloading);
    });
    {
        const PeriodicTask upkeep(upkeepInterval, [&] {
            static_cast<void>(saver.saveIfDue(std::chrono::steady_clock::now()));
            try {
                cache.saveOrder();
            } catch (const fp::Error&) {
                // Only the order of use waits for the next try.
            }
            downloads.sample();
            reports.tick(std::chrono::steady_clock::now());
        });
        serveMount(
            drive, mountPoint,
            [&] {
                json::Writer writer;
                out << writer.beginObject().member("mounted", mountPoint.string()).endObject().text() << '\n';
                out.flush();
                stop.serving();
            },
            [&](std::string_view path) { watcher->folderOpened(path, listingPatience); });
    }
    drive.stopWriting();
    watcher.reset();
    static_cast<void>(saver.saveIfMoved());
}

}  // namespace orvel::host
