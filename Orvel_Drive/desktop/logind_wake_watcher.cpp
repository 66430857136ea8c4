#include "Orvel_Drive/desktop/logind_wake_watcher.h"

namespace orvel::app {

LogindWakeWatcher::LogindWakeWatcher(QDBusConnection systemBus, QObject* parent)
    : QObject(parent), bus_(std::move(systemBus)) {
    if (!bus_.isConnected()) return;
    // A failed subscription leaves the watcher silent, which is what a
    // desktop without logind gets anyway.
    static_cast<void>(bus_.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                                   QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
                                   this, SLOT(prepareForSleep(bool))));
}

void LogindWakeWatcher::onWake(std::function<void()> handler) { handler_ = std::move(handler); }

void LogindWakeWatcher::prepareForSleep(bool sleeping) {
    if (sleeping || !handler_) return;
    // A copy, so a handler that replaces itself does not destroy the one running.
    std::function<void()> handler = handler_;
    handler();
}

}  // namespace orvel::app
