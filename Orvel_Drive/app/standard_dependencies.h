#pragma once

#include <memory>

#include "Orvel_Drive/SignIn/url_opener.h"
#include "Orvel_Drive/model/app_model_dependencies.h"
#include "Orvel_Drive/notifications/notification_center.h"
#include "Orvel_Drive/notifications/notifier.h"

namespace orvel::app {

// The desktop as the application builds it.
struct DesktopSeams {
    std::shared_ptr<Workspace> workspace;
    std::shared_ptr<LoginItem> loginItem;
    std::shared_ptr<WakeWatcher> wakeWatcher;
    std::shared_ptr<Alerts> alerts;
    std::shared_ptr<NotificationCenter> notifications;
    // Opens the sign-in page in the default browser.
    std::shared_ptr<URLOpener> browser;
};

// What the running application gives its model, and the notifier among it,
// whose clicks the application routes.
struct StandardDependencies {
    AppModelDependencies model;
    std::shared_ptr<Notifier> notifier;
};

// The main bundle's service, groups and shared files, the keychain item both
// programs share, the real transport and the browser sign-in, the current
// language's texts, the notifier over the desktop's notifications, and the
// mount program beside the application with the mount point its preferences name.
[[nodiscard]] StandardDependencies standardDependencies(DesktopSeams desktop);

}  // namespace orvel::app
