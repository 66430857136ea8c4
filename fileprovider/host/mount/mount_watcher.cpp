#include "fileprovider/host/mount/mount_watcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>
#include <utility>

#include "common/concurrency/signal_free_thread.h"
#include "common/files/private_folder.h"
#include "fileprovider/host/mount/table_refresh.h"
#include "platform/fileprovider/domain_state.h"
#include "platform/fileprovider/file_error.h"

namespace orvel::host {
namespace {

int millisecondsUntil(std::chrono::steady_clock::time_point when) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - std::chrono::steady_clock::now());
    return static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, 24 * 3600 * 1000));
}

// 1 s after the first failure, doubling, never longer than the poll.
std::chrono::steady_clock::duration retryDelay(int failures, std::chrono::steady_clock::duration poll) {
    std::chrono::steady_clock::duration delay = std::chrono::seconds(1);
    for (int step = 1; step < failures && delay < poll; ++step) delay *= 2;
    return std::min(delay, poll);
}

}  // namespace

MountWatcher::MountWatcher(MountedDrive& drive, const fp::DomainFolder& domain, Calls calls,
                           std::optional<fp::SyncAnchorData> anchor, std::set<fp::ItemIdentifier, std::less<>> listed,
                           std::function<void()> domainRemoved, std::chrono::steady_clock::duration pollInterval)
    : drive_(drive), domain_(domain), calls_(std::move(calls)), domainRemoved_(std::move(domainRemoved)),
      pollInterval_(pollInterval), inotify_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
      wakeUp_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), anchor_(std::move(anchor)), listed_(std::move(listed)) {
    if (!inotify_ || !wakeUp_) throw fp::Error::fromErrno(errno, fp::FileAccess::reading);
    try {
        // Made on the first signal otherwise, and a folder that is not there cannot be watched.
        createPrivateFolders(domain_.signalsFolder());
    } catch (const std::system_error& failure) {
        throw fp::fileError(failure, fp::FileAccess::writing);
    }
    // Counters and the state file are replaced by renaming a new file over them.
    signalsWatch_ =
        ::inotify_add_watch(inotify_.get(), domain_.signalsFolder().c_str(), IN_MOVED_TO | IN_CLOSE_WRITE | IN_CREATE);
    domainWatch_ = ::inotify_add_watch(inotify_.get(), domain_.path().c_str(),
                                       IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF);
    if (signalsWatch_ < 0 || domainWatch_ < 0) throw fp::Error::fromErrno(errno, fp::FileAccess::reading);
    // The signals that stop the mount go to the thread that serves it.
    thread_ = startSignalFreeThread([this](std::stop_token) { run(); });
}

MountWatcher::~MountWatcher() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake();
    // A refresh may be waiting on the network.
    if (calls_.cancel) calls_.cancel();
    thread_.join();
}

void MountWatcher::wake() {
    const std::uint64_t one = 1;
    // Only fails when the counter is full, and then a wake-up is pending anyway.
    static_cast<void>(::write(wakeUp_.get(), &one, sizeof one));
}

std::optional<fp::SyncAnchorData> MountWatcher::anchor() const {
    std::lock_guard lock(mutex_);
    return anchor_;
}

void MountWatcher::folderOpened(std::string_view path, std::chrono::steady_clock::duration patience) {
    const std::optional<fp::ItemIdentifier> folder = drive_.identifierAt(path);
    if (!folder) return;
    std::unique_lock lock(mutex_);
    if (stopping_ || listed_.contains(*folder)) return;
    if (std::find(queued_.begin(), queued_.end(), *folder) == queued_.end()) {
        queued_.push_back(*folder);
        wake();
    }
    // A folder the table already shows (from the working set) is answered at
    // once; the listing brings what it adds a moment later. Only a folder
    // with nothing known of it waits for its first listing.
    if (drive_.hasChildren(*folder)) return;
    listedChanged_.wait_for(lock, patience, [&] {
        return stopping_ || std::find(queued_.begin(), queued_.end(), *folder) == queued_.end();
    });
}

bool MountWatcher::domainRegistered() const {
    try {
        const std::optional<fp::DomainState> state = fp::readDomainState(domain_.stateFile());
        return state && state->registered;
    } catch (const fp::Error&) {
        // Unreadable for a moment is not gone; the next look decides.
        return true;
    }
}

void MountWatcher::readEvents(bool& signalled, bool& stateTouched) {
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        const ssize_t count = ::read(inotify_.get(), buffer, sizeof buffer);
        if (count <= 0) return;
        for (ssize_t at = 0; at < count;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                signalled = true;
                stateTouched = true;
            } else if (event->wd == signalsWatch_) {
                signalled = true;
                // The folder went: the domain's files are being removed.
                if (event->mask & (IN_IGNORED | IN_DELETE_SELF)) stateTouched = true;
            } else if (event->wd == domainWatch_) {
                const std::string_view name = event->len > 0 ? std::string_view(event->name) : std::string_view();
                if (name.empty() || name == domain_.stateFile().filename().string()) stateTouched = true;
            }
        }
    }
}

void MountWatcher::refreshNow() {
    {
        std::lock_guard lock(mutex_);
        refreshAsked_ = true;
    }
    wake();
}

bool MountWatcher::refresh() {
    try {
        ServiceRead read(drive_);
        ExtensionClient::WorkingSetChanges reached = calls_.changesSince(anchor());
        applyWorkingSetChanges(read, reached.changes, reached.whole);
        std::lock_guard lock(mutex_);
        // After the table took the changes: whoever stores the anchor stores a table at least as new.
        if (reached.anchor) anchor_ = std::move(reached.anchor);
        return true;
    } catch (const std::exception&) {
        // Offline, paused or signed out for a moment: asked again soon.
        return false;
    }
}

void MountWatcher::listQueuedFolders() {
    for (;;) {
        fp::ItemIdentifier folder;
        {
            std::lock_guard lock(mutex_);
            if (stopping_ || queued_.empty()) return;
            folder = queued_.front();
        }
        bool listed = false;
        try {
            ServiceRead read(drive_);
            applyFolderListing(read, folder, calls_.listFolder(folder));
            listed = true;
        } catch (const std::exception&) {
            // Tried again the next time the folder is opened.
        }
        {
            std::lock_guard lock(mutex_);
            queued_.erase(queued_.begin());
            if (listed) listed_.insert(folder);
        }
        listedChanged_.notify_all();
    }
}

void MountWatcher::run() {
    auto nextPoll = std::chrono::steady_clock::now() + pollInterval_;
    // Failed refreshes in a row: the next one comes sooner than the poll.
    int failures = 0;
    for (;;) {
        pollfd watched[2] = {{inotify_.get(), POLLIN, 0}, {wakeUp_.get(), POLLIN, 0}};
        const int ready = ::poll(watched, 2, millisecondsUntil(nextPoll));
        bool signalled = false;
        bool stateTouched = false;
        if (ready > 0 && (watched[0].revents & POLLIN)) readEvents(signalled, stateTouched);
        if (ready > 0 && (watched[1].revents & POLLIN)) {
            std::uint64_t count = 0;
            static_cast<void>(::read(wakeUp_.get(), &count, sizeof count));
        }
        {
            std::lock_guard lock(mutex_);
            if (stopping_) break;
            signalled = signalled || std::exchange(refreshAsked_, false);
        }
        const bool due = std::chrono::steady_clock::now() >= nextPoll;
        if ((stateTouched || due) && !domainRegistered()) {
            domainRemoved_();
            break;
        }
        if (signalled || due) {
            if (refresh()) {
                if (failures > 0) drive_.serviceAnswers();
                failures = 0;
                nextPoll = std::chrono::steady_clock::now() + pollInterval_;
            } else {
                ++failures;
                nextPoll = std::chrono::steady_clock::now() + retryDelay(failures, pollInterval_);
            }
        }
        listQueuedFolders();
    }
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queued_.clear();
    }
    listedChanged_.notify_all();
}

}  // namespace orvel::host
