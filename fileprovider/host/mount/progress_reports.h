#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "fileprovider/host/mount/transfer_tally.h"
#include "platform/fileprovider/global_progress.h"

namespace orvel::host {

// Decides when the tally goes to progress.json: about once an interval while
// transfers run (the application treats an old report as a stopped host, so
// it must keep coming), and once more when they have all ended, so the last
// word is "nothing moves". Nothing is written while idle. Called from one thread.
class ProgressReports {
public:
    // Writes one report; may throw (the domain may be gone), then the same
    // report is tried again at the next tick.
    using Write = std::function<void(const fp::TransferFigures& uploading, const fp::TransferFigures& downloading)>;

    ProgressReports(const TransferTally& tally, Write write,
                    std::chrono::steady_clock::duration interval = std::chrono::seconds(1));

    // Looks at the tally at `now` (a steady clock's time) and writes when due.
    void tick(std::chrono::steady_clock::time_point now);

private:
    const TransferTally& tally_;
    Write write_;
    std::chrono::steady_clock::duration interval_;
    std::optional<std::chrono::steady_clock::time_point> lastWrite_;
    // The last report written said transfers were running.
    bool reportedRunning_ = false;
};

}  // namespace orvel::host
