#pragma once

#include <functional>
#include <string>

#include "common/time/date.h"

namespace orvel::app {

// What the popover reaches beyond the model: the clock its ages are measured
// against, the service's web pages and quitting. Tests replace them.
struct PopoverHooks {
    std::function<Date()> now;
    // Opens the service page at `path` ("/settings") in the default browser.
    std::function<void(const std::string& path)> openServicePage;
    std::function<void()> quit;

    // The system clock, the configured service in the browser, and
    // QCoreApplication::quit().
    [[nodiscard]] static PopoverHooks standard();
};

}  // namespace orvel::app
