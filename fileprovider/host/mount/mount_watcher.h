#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <thread>
#include <vector>

#include "common/files/unique_fd.h"
#include "fileprovider/host/extension_client.h"
#include "fileprovider/host/mount/mounted_drive.h"
#include "platform/fileprovider/domain_folder.h"

namespace orvel::host {

// Keeps the mount's table current from one background thread, never inside a
// kernel request: asks for the working set's changes when one of the
// domain's signal counters moves (inotify on the signals folder) and every
// `pollInterval`; lists the folders the user opens; and stops the mount
// (through `domainRemoved`) once the domain is unregistered, which it learns
// from the domain's state file (inotify again, and at every poll). While the
// service does not answer, it asks again after 1 s, doubling up to the poll
// interval, and once it answers again the drive's waiting uploads go at
// once. Stopped and joined when destroyed.
class MountWatcher {
public:
    struct Calls {
        // The working set's changes from an anchor (see ExtensionClient::workingSetChangesSince).
        std::function<ExtensionClient::WorkingSetChanges(const std::optional<fp::SyncAnchorData>&)> changesSince;
        // Every item of a folder.
        std::function<fp::ItemList(const fp::ItemIdentifier&)> listFolder;
        // Ends the call running now, and every later one at once: the watcher stops.
        std::function<void()> cancel;
    };

    // `anchor` is where the table stands now; `listed` the folders listed
    // already. `domainRemoved` runs once, on the watcher's thread. Failures
    // to set up the watches throw fp::Error.
    MountWatcher(MountedDrive& drive, const fp::DomainFolder& domain, Calls calls,
                 std::optional<fp::SyncAnchorData> anchor, std::set<fp::ItemIdentifier, std::less<>> listed,
                 std::function<void()> domainRemoved,
                 std::chrono::steady_clock::duration pollInterval = std::chrono::seconds(60));
    ~MountWatcher();
    MountWatcher(const MountWatcher&) = delete;
    MountWatcher& operator=(const MountWatcher&) = delete;

    // The folder at `path` (the kernel's form) is being read: unless it was
    // listed in this run, it is listed in the background; when the table
    // knows none of its items yet, this waits up to `patience` for that
    // listing (then the table answers as it is).
    void folderOpened(std::string_view path, std::chrono::steady_clock::duration patience);

    // Asks for the working set's changes at once (the start could not).
    void refreshNow();

    // The anchor the table has taken every change up to.
    [[nodiscard]] std::optional<fp::SyncAnchorData> anchor() const;

private:
    void run();
    // Reads the queued inotify events; tells whether a counter moved and
    // whether the domain's state may have changed.
    void readEvents(bool& signalled, bool& stateTouched);
    [[nodiscard]] bool domainRegistered() const;
    // Whether the changes came.
    bool refresh();
    void listQueuedFolders();
    void wake();

    MountedDrive& drive_;
    fp::DomainFolder domain_;
    Calls calls_;
    std::function<void()> domainRemoved_;
    std::chrono::steady_clock::duration pollInterval_;
    UniqueFd inotify_;
    UniqueFd wakeUp_;
    int signalsWatch_ = -1;
    int domainWatch_ = -1;

    mutable std::mutex mutex_;
    std::condition_variable listedChanged_;
    std::optional<fp::SyncAnchorData> anchor_;
    std::set<fp::ItemIdentifier, std::less<>> listed_;
    // Folders waiting for a listing, in the order asked.
    std::vector<fp::ItemIdentifier> queued_;
    bool stopping_ = false;
    bool refreshAsked_ = false;
    std::jthread thread_;
};

}  // namespace orvel::host
