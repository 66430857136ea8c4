#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "Orvel_Drive/desktop/alerts.h"
#include "Orvel_Drive/desktop/login_item.h"
#include "Orvel_Drive/desktop/wake_watcher.h"
#include "Orvel_Drive/desktop/workspace.h"
#include "Orvel_Drive/model/index_summary_cache.h"
#include "Orvel_Drive/model/model_observer.h"
#include "Orvel_Drive/model/model_worker.h"
#include "Orvel_Drive/model/sign_in_attempt.h"
#include "Orvel_Drive/model/workers.h"
#include "common/time/clock.h"
#include "platform/localization.h"

namespace orvel::app {

using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

// Everything the model reaches outside itself: the stores and services its
// worker steps use, and the desktop around it. The application fills it with
// the real keychain, domain registry, transport and desktop; tests with fakes.
struct AppModelDependencies : WorkerDependencies {
    LocalizationTable texts;
    // Told about status changes and new recent files (the notifier).
    std::shared_ptr<ModelObserver> observer;
    SignInAttemptFactory makeSignIn;
    std::shared_ptr<Workspace> workspace;
    std::shared_ptr<LoginItem> loginItem;
    std::shared_ptr<WakeWatcher> wakeWatcher;
    std::shared_ptr<Alerts> alerts;
    // Reads the index file into what the model shows, on a worker.
    IndexSummaryReader indexReader = readIndexSummary;
    // Where the model's jobs run; none: the model has workers of its own.
    std::shared_ptr<Workers> workers;
    // Dates the conflict banners' cut-off.
    Clock wallClock = systemNow;
    // Spaces the usage fetches; a wall clock set back must not stop them.
    SteadyClock steadyClock = [] { return std::chrono::steady_clock::now(); };
    std::chrono::milliseconds slowInterval{30'000};
    std::chrono::milliseconds fastInterval{1'000};
};

}  // namespace orvel::app
