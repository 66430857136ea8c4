#include "Orvel_Drive/desktop/logind_wake_watcher.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QThread>

#include "tests/Orvel_Drive/desktop/event_wait.h"

namespace orvel::app {
namespace {

// A bus connection of its own that sends logind's signal, owning the name
// org.freedesktop.login1 or not. That name is one for the whole bus, so the
// test that owns it runs alone.
class SignalSender {
public:
    SignalSender(const QString& connectionName, bool ownsLogindName)
        : name_(connectionName), bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName)) {
        if (ownsLogindName) owns = bus_.registerService(QStringLiteral("org.freedesktop.login1"));
    }
    ~SignalSender() {
        bus_.unregisterService(QStringLiteral("org.freedesktop.login1"));
        QDBusConnection::disconnectFromBus(name_);
    }

    void prepareForSleep(bool sleeping) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                         QStringLiteral("org.freedesktop.login1.Manager"),
                                                         QStringLiteral("PrepareForSleep"));
        signal << sleeping;
        bus_.send(signal);
        // A round trip to the bus, so the signal is delivered before anything
        // another connection sends afterwards.
        static_cast<void>(bus_.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus")));
    }

    bool owns = false;

private:
    QString name_;
    QDBusConnection bus_;
};

// Counts every PrepareForSleep on the bus, whoever sent it, so a test knows
// when all it sent has been handled.
class SignalCounter : public QObject {
    Q_OBJECT

public:
    explicit SignalCounter(QDBusConnection bus) {
        connected = bus.connect(QString(), QStringLiteral("/org/freedesktop/login1"),
                                QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
                                this, SLOT(count(bool)));
    }

    bool connected = false;
    int seen = 0;

public slots:
    void count(bool) { ++seen; }
};

TEST(LogindWakeWatcherExclusive, RunsTheLatestHandlerOnEachWakeFromLogind) {
    if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "no session bus";
    SignalSender logind(QStringLiteral("fake-logind"), true);
    ASSERT_TRUE(logind.owns);
    SignalSender impostor(QStringLiteral("impostor"), false);
    LogindWakeWatcher watcher(QDBusConnection::sessionBus());
    SignalCounter counter(QDBusConnection::sessionBus());
    ASSERT_TRUE(counter.connected);
    // A round trip, so the bus applies both subscriptions before anything is sent.
    static_cast<void>(
        QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus")));
    int replaced = 0;
    int wakes = 0;
    bool onGUIThread = true;
    watcher.onWake([&] { ++replaced; });
    watcher.onWake([&] {
        ++wakes;
        onGUIThread = onGUIThread && QThread::currentThread() == QCoreApplication::instance()->thread();
    });

    logind.prepareForSleep(true);     // going to sleep: not a wake
    impostor.prepareForSleep(false);  // not logind
    logind.prepareForSleep(false);
    logind.prepareForSleep(false);
    impostor.prepareForSleep(true);  // the last one: all before it have been handled once it arrives
    ASSERT_TRUE(test::runEventsUntil([&] { return counter.seen == 5; }));

    EXPECT_EQ(wakes, 2);
    EXPECT_EQ(replaced, 0);
    EXPECT_TRUE(onGUIThread);
}

TEST(LogindWakeWatcher, StaysSilentWithoutABus) {
    LogindWakeWatcher watcher(QDBusConnection(QStringLiteral("no-system-bus")));
    watcher.onWake([] { ADD_FAILURE() << "woke without a bus"; });
    QCoreApplication::processEvents();
}

}  // namespace
}  // namespace orvel::app

#include "logind_wake_watcher_test.moc"
