/*
 * Tracks the units done for one operation as a tree. Each node counts its own completed units and
 * holds children that each stand for some of its pending units; a child's units join the node's
 * count once it finishes. Every member takes the node's mutex. Reads that walk the children lock
 * the parent, then the child. Cancel handlers and child cancellation run after the lock is
 * dropped.
 */
#include "platform/fileprovider/progress.h"

#include <algorithm>

namespace orvel::fp {

std::shared_ptr<Progress> Progress::make(std::int64_t totalUnitCount) {
    return std::shared_ptr<Progress>(new Progress(totalUnitCount));
}

std::int64_t Progress::totalUnitCount() const {
    std::lock_guard lock(mutex_);
    return total_;
}

void Progress::setTotalUnitCount(std::int64_t units) {
    std::lock_guard lock(mutex_);
    total_ = units;
}

void Progress::foldFinishedChildren() const {
    // A parent's lock is taken before a child's, never the other way round.
    std::erase_if(children_, [this](const Child& child) {
        if (!child.progress->isFinished()) return false;
        completed_ += child.pendingUnits;
        return true;
    });
}

std::int64_t Progress::completedUnitCount() const {
    std::lock_guard lock(mutex_);
    foldFinishedChildren();
    return completed_;
}

void Progress::setCompletedUnitCount(std::int64_t units) {
    std::lock_guard lock(mutex_);
    completed_ = units;
}

double Progress::fractionCompleted() const {
    std::lock_guard lock(mutex_);
    // A total of 0 or less gives 0 instead of dividing by it.
    if (total_ <= 0) return 0;
    foldFinishedChildren();
    double done = static_cast<double>(completed_);
    for (const Child& child : children_) {
        // Example: total 10, completed 4, and one running child covering 2 units that is half done
        // gives (4 + 0.5 × 2) / 10 = 0.5.
        done += child.progress->fractionCompleted() * static_cast<double>(child.pendingUnits);
    }
    return std::clamp(done / static_cast<double>(total_), 0.0, 1.0);
}

bool Progress::isFinished() const {
    std::lock_guard lock(mutex_);
    foldFinishedChildren();
    return total_ > 0 && completed_ >= total_;
}

void Progress::addChild(std::shared_ptr<Progress> child, std::int64_t pendingUnitCount) {
    bool cancelled = false;
    {
        std::lock_guard lock(mutex_);
        cancelled = cancelled_;
        children_.push_back(Child{child, pendingUnitCount});
    }
    // Cancelling after the lock is released keeps the parent-before-child lock order.
    if (cancelled) child->cancel();
}

void Progress::setCancellationHandler(std::function<void()> handler) {
    {
        std::lock_guard lock(mutex_);
        if (!cancelled_) {
            cancellationHandler_ = std::move(handler);
            return;
        }
    }
    if (handler) handler();
}

void Progress::cancel() {
    std::function<void()> handler;
    std::vector<Child> children;
    {
        std::lock_guard lock(mutex_);
        if (cancelled_) return;
        cancelled_ = true;
        handler = std::move(cancellationHandler_);
        cancellationHandler_ = nullptr;
        // The children are copied so they are cancelled unlocked. A repeated cancel returns early
        // above, so the handler runs at most once.
        children = children_;
    }
    if (handler) handler();
    for (const Child& child : children) child.progress->cancel();
}

bool Progress::isCancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

std::optional<std::int64_t> Progress::fileTotalCount() const {
    std::lock_guard lock(mutex_);
    return fileTotal_;
}

std::optional<std::int64_t> Progress::fileCompletedCount() const {
    std::lock_guard lock(mutex_);
    return fileCompleted_;
}

void Progress::setFileCounts(std::optional<std::int64_t> total, std::optional<std::int64_t> completed) {
    std::lock_guard lock(mutex_);
    fileTotal_ = total;
    fileCompleted_ = completed;
}

}  // namespace orvel::fp
