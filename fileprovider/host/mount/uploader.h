#pragma once

#include <chrono>
#include <functional>
#include <list>
#include <stop_token>
#include <thread>

#include "fileprovider/host/cancel_timer.h"
#include "fileprovider/host/extension_client.h"
#include "fileprovider/host/mount/local_edits.h"
#include "fileprovider/host/mount/transfer_tally.h"

namespace orvel::host {

class MountedDrive;

// Sends the drive's local edits to the service in the background, a few at a
// time on threads of its own (one edit of an item at a time, in the order
// its writes were made): a modification from the version the edit
// started from, or the creation of a new file. An edit whose last send may
// have reached the service without an answer (after a crash, or a send cut
// off) is first looked for there, so that the mount never makes a second
// copy or a conflict copy of its own write. How a send ends is the drive's
// to take in (MountedDrive::finished). Stopped and joined when destroyed; a
// running send is cancelled and its edit stays for the next run.
class Uploader {
public:
    // The extension's calls for one send, answered by `deadline`; `timer` cancels the call waited on.
    using Calls = std::function<ExtensionClient(CancelTimer& timer, std::chrono::steady_clock::time_point deadline)>;

    // How many sends run at once: many small files go several times faster,
    // and the service and the link are not flooded.
    static constexpr int senders = 4;

    Uploader(MountedDrive& drive, Calls calls, TransferTally& tally);
    ~Uploader();
    Uploader(const Uploader&) = delete;
    Uploader& operator=(const Uploader&) = delete;

private:
    // One sending thread and what cancels its send at stop.
    struct Sender {
        CancelTimer timer{std::nullopt};
        std::jthread thread;
    };

    void run(std::stop_token stop, CancelTimer& timer);
    [[nodiscard]] SendOutcome send(const Sending& sending, CancelTimer& timer);
    // The service's item when it already holds the edit's bytes (see above).
    [[nodiscard]] static std::shared_ptr<const fp::Item> alreadySent(ExtensionClient& client, const Sending& sending);
    void followUp(const AfterSend& after, CancelTimer& timer);

    // Set at construction, then only read; the drive and the tally are thread-safe.
    MountedDrive& drive_;
    const Calls calls_;
    TransferTally& tally_;
    // Last: stopped before the members they use go. A list: senders never move.
    std::list<Sender> senders_;
};

}  // namespace orvel::host
