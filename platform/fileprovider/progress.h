#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace orvel::fp {

// Stands in for the platform's progress object: how much of one operation is
// done, a tree of children that each cover part of their parent, and
// cancellation that reaches the work. Shared between the host that shows it and
// the task that advances it; every member may be called from any thread.
class Progress : public std::enable_shared_from_this<Progress> {
public:
    [[nodiscard]] static std::shared_ptr<Progress> make(std::int64_t totalUnitCount);

    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    [[nodiscard]] std::int64_t totalUnitCount() const;
    void setTotalUnitCount(std::int64_t units);
    // Own units plus the pending units of every finished child.
    [[nodiscard]] std::int64_t completedUnitCount() const;
    void setCompletedUnitCount(std::int64_t units);
    // 0 to 1: completed units plus each running child's share of its pending
    // units, over the total; 0 while the total is 0.
    [[nodiscard]] double fractionCompleted() const;
    // The total is above 0 and the completed units reach it.
    [[nodiscard]] bool isFinished() const;

    // `child` covers `pendingUnitCount` of this progress: its fraction counts
    // towards this one while it runs, and all of those units once it finishes.
    // A child added to a cancelled progress is cancelled at once.
    void addChild(std::shared_ptr<Progress> child, std::int64_t pendingUnitCount);

    // Runs once when the progress is cancelled, outside any lock; replaces the
    // handler set before. Set on a progress that is already cancelled, it runs
    // at once on the calling thread.
    void setCancellationHandler(std::function<void()> handler);
    // Idempotent; cancels every child too.
    void cancel();
    [[nodiscard]] bool isCancelled() const;

    // The file counts of a global progress (how many files move, how many are done).
    [[nodiscard]] std::optional<std::int64_t> fileTotalCount() const;
    [[nodiscard]] std::optional<std::int64_t> fileCompletedCount() const;
    void setFileCounts(std::optional<std::int64_t> total, std::optional<std::int64_t> completed);

private:
    explicit Progress(std::int64_t totalUnitCount) : total_(totalUnitCount) {}

    struct Child {
        std::shared_ptr<Progress> progress;
        std::int64_t pendingUnits;
    };
    // Moves the pending units of finished children into the own count. Requires the lock.
    void foldFinishedChildren() const;

    mutable std::mutex mutex_;
    std::int64_t total_;
    mutable std::int64_t completed_ = 0;
    mutable std::vector<Child> children_;
    std::function<void()> cancellationHandler_;
    bool cancelled_ = false;
    std::optional<std::int64_t> fileTotal_;
    std::optional<std::int64_t> fileCompleted_;
};

}  // namespace orvel::fp
