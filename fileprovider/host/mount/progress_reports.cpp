/*
 * Sends the tally's upload and download figures through write_, at most once an interval while
 * transfers run, and once more after they stop.
 */
#include "fileprovider/host/mount/progress_reports.h"

#include <exception>

namespace orvel::host {

ProgressReports::ProgressReports(const TransferTally& tally, Write write, std::chrono::steady_clock::duration interval)
    : tally_(tally), write_(std::move(write)), interval_(interval) {}

void ProgressReports::tick(std::chrono::steady_clock::time_point now) {
    const bool running = tally_.busy();
    if (!running && !reportedRunning_) return;
    // The first tick that sees transfers after a stop writes at once, since reportedRunning_ is
    // still false.
    if (running && reportedRunning_ && lastWrite_ && now - *lastWrite_ < interval_) return;
    try {
        write_(tally_.figures(fp::FileOperationKind::uploading), tally_.figures(fp::FileOperationKind::downloading));
    } catch (const std::exception&) {
        return;
    }
    lastWrite_ = now;
    reportedRunning_ = running;
}

}  // namespace orvel::host
