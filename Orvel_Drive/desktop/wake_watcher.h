#pragma once

#include <functional>

namespace orvel::app {

// Reports the computer waking from sleep.
class WakeWatcher {
public:
    virtual ~WakeWatcher() = default;

    // Runs `handler` on the GUI thread after each wake, for the life of the
    // watcher; replaces an earlier handler. A desktop that cannot report wakes
    // never runs it.
    virtual void onWake(std::function<void()> handler) = 0;
};

}  // namespace orvel::app
