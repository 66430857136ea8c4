#pragma once

#include <vector>

#include "Orvel_Drive/model/app_model_types.h"
#include "core/recents/recent_entry.h"

namespace orvel::app {

// Told by the model, on the GUI thread, what changed in what it shows; the
// notifier decides which changes deserve a notification.
class ModelObserver {
public:
    virtual ~ModelObserver() = default;

    // Only when the status really changed.
    virtual void statusChanged(const Status& from, const Status& to) = 0;
    // Before a new list of recent files replaces the old one.
    virtual void conflictsAppeared(const std::vector<RecentEntry>& old, const std::vector<RecentEntry>& now) = 0;
};

}  // namespace orvel::app
