#pragma once

#include <QDBusConnection>
#include <QObject>
#include <functional>

#include "Orvel_Drive/desktop/wake_watcher.h"

namespace orvel::app {

// Wakes as logind announces them: org.freedesktop.login1.Manager's
// PrepareForSleep(false), sent after the system resumed. Only the owner of
// the name org.freedesktop.login1 is listened to. Without a system bus
// there are no wakes and no error.
class LogindWakeWatcher final : public QObject, public WakeWatcher {
    Q_OBJECT

public:
    // `systemBus`: where logind lives; tests pass a private bus.
    explicit LogindWakeWatcher(QDBusConnection systemBus = QDBusConnection::systemBus(), QObject* parent = nullptr);

    void onWake(std::function<void()> handler) override;

private slots:
    void prepareForSleep(bool sleeping);

private:
    QDBusConnection bus_;
    std::function<void()> handler_;
};

}  // namespace orvel::app
