/*
 * Lists running downloads under one mutex: an Entry adds its record when built and erases it when
 * destroyed, started attaches the extension's progress, and sample turns each attached fraction
 * into bytes for the download's tally ticket.
 */
#include "fileprovider/host/mount/running_downloads.h"

#include <cmath>

namespace orvel::host {

RunningDownloads::Entry::Entry(RunningDownloads& downloads, TransferTally::Ticket& ticket, std::int64_t size)
    : downloads_(downloads) {
    std::lock_guard lock(downloads_.mutex_);
    running_ = downloads_.running_.insert(downloads_.running_.end(), Running{&ticket, size, nullptr});
}

RunningDownloads::Entry::~Entry() {
    std::lock_guard lock(downloads_.mutex_);
    downloads_.running_.erase(running_);
}

void RunningDownloads::Entry::started(std::shared_ptr<fp::Progress> progress) {
    std::lock_guard lock(downloads_.mutex_);
    running_->progress = std::move(progress);
}

void RunningDownloads::sample() {
    std::lock_guard lock(mutex_);
    for (const Running& running : running_) {
        if (!running.progress) continue;
        // A fraction of 0.37 on 1000 bytes gives 370; the ticket's clamp keeps a lower value from
        // moving it backwards.
        const double done = std::floor(running.progress->fractionCompleted() * static_cast<double>(running.size));
        running.ticket->advance(static_cast<std::int64_t>(done));
    }
}

}  // namespace orvel::host
