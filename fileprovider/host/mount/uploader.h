#pragma once

#include <chrono>
#include <functional>
#include <stop_token>
#include <thread>

#include "fileprovider/host/cancel_timer.h"
#include "fileprovider/host/extension_client.h"
#include "fileprovider/host/mount/local_edits.h"
#include "fileprovider/host/mount/transfer_tally.h"

namespace orvel::host {

class MountedDrive;

// Sends the drive's local edits to the service in the background, one at a
// time on a thread of its own: a modification from the version the edit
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

    Uploader(MountedDrive& drive, Calls calls, TransferTally& tally);
    ~Uploader();
    Uploader(const Uploader&) = delete;
    Uploader& operator=(const Uploader&) = delete;

private:
    void run(std::stop_token stop);
    [[nodiscard]] SendOutcome send(const Sending& sending);
    // The service's item when it already holds the edit's bytes (see above).
    [[nodiscard]] std::shared_ptr<const fp::Item> alreadySent(ExtensionClient& client, const Sending& sending);
    void followUp(const AfterSend& after);

    MountedDrive& drive_;
    Calls calls_;
    TransferTally& tally_;
    // Cancels the running send at stop.
    CancelTimer timer_{std::nullopt};
    // Last: stopped before the members it uses go.
    std::jthread thread_;
};

}  // namespace orvel::host
