/*
 * Connects the notifier's click callbacks to application actions, deferring each to a later turn
 * of the context object's event loop. The routes are moved into one shared copy that every
 * callback holds. A QPointer to the context makes a click do nothing once the context has been
 * destroyed.
 */
#include "Orvel_Drive/app/notification_routes.h"

#include <QPointer>

#include <memory>

namespace orvel::app {
namespace {

// Runs `work` on the next turn of `context`'s event loop while it lives.
void later(QObject& context, std::function<void()> work) {
    // A queued invocation runs on the context's thread once its event loop turns; Qt drops it if
    // the context is destroyed before then.
    QMetaObject::invokeMethod(
        &context,
        [work = std::move(work)] {
            // An empty route is skipped rather than called.
            if (work) work();
        },
        Qt::QueuedConnection);
}

}  // namespace

URL plansPage(const URL& baseURL) {
    const std::string text = appendingPath(baseURL, "/settings");
    // When the joined text does not parse, the base URL itself is returned.
    return URL::parse(text).value_or(baseURL);
}

void routeNotifications(Notifier& notifier, QObject& context, NotificationRoutes routes) {
    auto shared = std::make_shared<NotificationRoutes>(std::move(routes));
    QPointer<QObject> guard(&context);
    notifier.onOpenFinder = [guard, shared] {
        if (guard) later(*guard, shared->openInFinder);
    };
    notifier.onReveal = [guard, shared](const std::string& identifier) {
        // The identifier is copied into the deferred work, since the reference it came in as need
        // not last until the work runs.
        if (guard)
            later(*guard, [shared, identifier] {
                if (shared->reveal) shared->reveal(identifier);
            });
    };
    notifier.onOpenPlans = [guard, shared] {
        if (!guard) return;
        later(*guard, [shared] {
            if (shared->openPage) shared->openPage(plansPage(shared->baseURL));
        });
    };
}

}  // namespace orvel::app
