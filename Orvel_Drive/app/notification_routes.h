#pragma once

#include <QObject>

#include <functional>
#include <string>

#include "Orvel_Drive/notifications/notifier.h"
#include "common/http/url.h"

namespace orvel::app {

// Where a clicked notification leads.
struct NotificationRoutes {
    std::function<void()> openInFinder;
    std::function<void(const std::string& identifier)> reveal;
    // Opens a web page in the default browser.
    std::function<void(const URL& page)> openPage;
    // The service; its "settings" page shows the plans.
    URL baseURL;
};

// Installs the notifier's callbacks. Each runs later on `context`'s thread
// (never inside the notification centre's own call) and not at all once
// `context` is gone.
void routeNotifications(Notifier& notifier, QObject& context, NotificationRoutes routes);

// The page that shows the plans: the service's "settings" page.
[[nodiscard]] URL plansPage(const URL& baseURL);

}  // namespace orvel::app
