#pragma once

#include <cstdint>
#include <mutex>

#include "platform/fileprovider/global_progress.h"

namespace orvel::host {

// The mount's running uploads and downloads, counted for progress.json. A
// batch of transfers counts from its first start until the last one of that
// kind ends, so the application sees "3 of 5 files" rather than a count that
// restarts with every file. Thread-safe.
class TransferTally {
public:
    // One transfer from start to end; ends (as done) when destroyed.
    class Ticket {
    public:
        Ticket(TransferTally& tally, fp::FileOperationKind kind, std::int64_t totalBytes);
        ~Ticket();
        Ticket(const Ticket&) = delete;
        Ticket& operator=(const Ticket&) = delete;

        // The bytes moved so far (never more than the total; never backwards).
        void advance(std::int64_t completedBytes);

    private:
        TransferTally& tally_;
        fp::FileOperationKind kind_;
        std::int64_t totalBytes_;
        std::int64_t completedBytes_ = 0;
    };

    [[nodiscard]] fp::TransferFigures figures(fp::FileOperationKind kind) const;
    // Whether any transfer of either kind is running.
    [[nodiscard]] bool busy() const;

private:
    struct Batch {
        fp::TransferFigures figures;
        int running = 0;
    };

    [[nodiscard]] Batch& batchOf(fp::FileOperationKind kind) {
        return kind == fp::FileOperationKind::uploading ? uploading_ : downloading_;
    }

    mutable std::mutex mutex_;
    Batch uploading_;
    Batch downloading_;
};

}  // namespace orvel::host
