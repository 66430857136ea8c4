#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>

#include "fileprovider/host/mount/transfer_tally.h"
#include "platform/fileprovider/progress.h"

namespace orvel::host {

// The downloads running now, each with the progress the extension reports
// for it (a fraction, not bytes): sampled into their tally tickets as bytes
// of the item's size, so progress.json moves during a long download rather
// than jumping at its end. Thread-safe.
class RunningDownloads {
    struct Running {
        TransferTally::Ticket* ticket = nullptr;
        std::int64_t size = 0;
        std::shared_ptr<fp::Progress> progress;
    };

public:
    // One download, listed for as long as it lives; destroy it before its ticket.
    class Entry {
    public:
        Entry(RunningDownloads& downloads, TransferTally::Ticket& ticket, std::int64_t size);
        ~Entry();
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;

        // The extension's progress of the download, once it runs.
        void started(std::shared_ptr<fp::Progress> progress);

    private:
        RunningDownloads& downloads_;
        std::list<Running>::iterator running_;
    };

    // Advances every running download's ticket to its progress now.
    void sample();

private:
    std::mutex mutex_;
    std::list<Running> running_;
};

}  // namespace orvel::host
