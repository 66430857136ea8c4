/*
 * Each Ticket adds its file and bytes to its kind's batch when built and marks them done when
 * destroyed; every count changes under the tally's one mutex.
 */
#include "fileprovider/host/mount/transfer_tally.h"

#include <algorithm>

namespace orvel::host {

TransferTally::Ticket::Ticket(TransferTally& tally, fp::FileOperationKind kind, std::int64_t totalBytes)
    : tally_(tally), kind_(kind), totalBytes_(std::max<std::int64_t>(totalBytes, 0)) {
    std::lock_guard lock(tally_.mutex_);
    Batch& batch = tally_.batchOf(kind_);
    // The first ticket of a new batch clears the last batch's figures: tickets of 100 and 300
    // bytes show 400 bytes over 2 files until both end.
    if (batch.running == 0) batch.figures = {};
    ++batch.running;
    batch.figures.totalBytes += totalBytes_;
    ++batch.figures.totalFiles;
}

TransferTally::Ticket::~Ticket() {
    std::lock_guard lock(tally_.mutex_);
    Batch& batch = tally_.batchOf(kind_);
    batch.figures.completedBytes += totalBytes_ - completedBytes_;
    ++batch.figures.completedFiles;
    --batch.running;
}

void TransferTally::Ticket::advance(std::int64_t completedBytes) {
    // Valid bounds because completedBytes_ starts at 0 and totalBytes_ is never negative.
    const std::int64_t clamped = std::clamp(completedBytes, completedBytes_, totalBytes_);
    std::lock_guard lock(tally_.mutex_);
    tally_.batchOf(kind_).figures.completedBytes += clamped - completedBytes_;
    completedBytes_ = clamped;
}

fp::TransferFigures TransferTally::figures(fp::FileOperationKind kind) const {
    std::lock_guard lock(mutex_);
    const Batch& batch = kind == fp::FileOperationKind::uploading ? uploading_ : downloading_;
    // Between batches the old figures stay stored but read as zero.
    return batch.running == 0 ? fp::TransferFigures{} : batch.figures;
}

bool TransferTally::busy() const {
    std::lock_guard lock(mutex_);
    return uploading_.running > 0 || downloading_.running > 0;
}

}  // namespace orvel::host
