/*
 * Runs a tray probe program on a private Xvfb display and checks that its status icon reaches the
 * desktop through the StatusNotifierItem D-Bus protocol. A fake watcher is exported on the session
 * bus first, so that Qt in the probe sees a host and uses that protocol; the probe's item then
 * registers with the fake. The test reads the item's Status property and invokes Activate and
 * ContextMenu, counting "activated" lines in the probe's output. Process wraps QProcess so that a
 * child still running at the end is killed.
 */
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

#include "tests/Orvel_Drive/desktop/event_wait.h"

namespace orvel::app {
namespace {

// The desktop panel's side of StatusNotifierItem: it announces a host, so
// Qt shows tray icons over D-Bus, and records the items that register.
class FakeStatusNotifierWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

public:
    // Always reporting a registered host makes Qt in the probe treat the panel as able to show
    // tray items over D-Bus.
    [[nodiscard]] bool isHostRegistered() const { return true; }
    [[nodiscard]] int protocolVersion() const { return 0; }
    [[nodiscard]] QStringList items() const { return items_; }

public slots:
    // Records the service string each item sends; the test calls the first one back as the item's
    // bus name.
    Q_SCRIPTABLE void RegisterStatusNotifierItem(const QString& service) { items_.append(service); }
    Q_SCRIPTABLE void RegisterStatusNotifierHost(const QString&) {}

private:
    QStringList items_;
};

class Process {
public:
    // QProcess reads the environment when start() is called, so it is set here before any start.
    explicit Process(QProcessEnvironment environment = QProcessEnvironment::systemEnvironment()) {
        process.setProcessEnvironment(environment);
    }
    // Kills and reaps a child that is still running, so an assertion that returns early does not
    // leave Xvfb or the probe behind.
    ~Process() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Waits, with the event loop running, for a line of output holding `text`.
    bool waitForOutput(const QString& text) {
        // Reads output as it arrives; the wait also ends when the process exits, and the final
        // contains() tells such an exit apart from a real match.
        return test::runEventsUntil([&] {
                   output += QString::fromUtf8(process.readAllStandardOutput());
                   return output.contains(text) || process.state() == QProcess::NotRunning;
               }) &&
               output.contains(text);
    }

    QProcess process;
    QString output;
};

TEST(TrayStatusItem, RegistersWithTheDesktopsWatcherAndReportsLeftAndRightClicks) {
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    if (xvfb.isEmpty()) GTEST_SKIP() << "Xvfb is missing: install xvfb (scripts/setup) to run this test";
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) GTEST_SKIP() << "no session bus";

    FakeStatusNotifierWatcher watcher;
    // Scriptable slots and all properties are exported so the probe can call
    // RegisterStatusNotifierItem and read IsStatusNotifierHostRegistered.
    ASSERT_TRUE(bus.registerObject("/StatusNotifierWatcher", &watcher,
                                   QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportAllProperties));
    ASSERT_TRUE(bus.registerService("org.kde.StatusNotifierWatcher"));
    // Local guard that releases the well-known name and the object path even when an ASSERT
    // returns early, so a later run can register them again.
    struct Unregister {
        QDBusConnection& bus;
        ~Unregister() {
            bus.unregisterService("org.kde.StatusNotifierWatcher");
            bus.unregisterObject("/StatusNotifierWatcher");
        }
    } unregister{bus};

    Process display;
    // With -displayfd 1 Xvfb picks a free display number and writes it to standard output followed
    // by a newline, which is why the wait below is for "\n".
    display.process.start(xvfb, {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24"});
    ASSERT_TRUE(display.waitForOutput("\n")) << "Xvfb did not start";
    const QString number = display.output.trimmed();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The number read becomes the display, e.g. output "99\n" gives ":99"; xcb is forced and
    // QT_QPA_PLATFORMTHEME removed so the session's platform theme plugin is not loaded into the
    // probe.
    environment.insert("DISPLAY", ":" + number);
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.remove("QT_QPA_PLATFORMTHEME");
    Process probe(environment);
    probe.process.start(ORVEL_TRAY_PROBE, {});
    // The probe prints "shown" once its icon is up; on failure everything it printed is reported.
    ASSERT_TRUE(probe.waitForOutput("shown")) << probe.output.toStdString();
    // Registration reaches the watcher over the bus, so the event loop must run here for it to be
    // delivered.
    ASSERT_TRUE(test::runEventsUntil([&] { return !watcher.items().isEmpty(); }));

    // The bus name the item answers on (Qt registers its unique connection name).
    const QString item = watcher.items().first();
    // Reads Status through the standard Properties interface; the reply wraps the value in a
    // QDBusVariant, unwrapped below.
    QDBusMessage title =
        bus.call(QDBusMessage::createMethodCall(item, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get")
                 << QString("org.kde.StatusNotifierItem") << QString("Status"));
    ASSERT_EQ(title.type(), QDBusMessage::ReplyMessage) << title.errorMessage().toStdString();
    EXPECT_EQ(title.arguments().value(0).value<QDBusVariant>().variant().toString(), "Active");

    // A left click is Activate, a right click ContextMenu: both reach the application.
    for (const char* click : {"Activate", "ContextMenu"}) {
        // The output already holds the lines of earlier clicks, so each click is checked by the
        // count growing by exactly one.
        const qsizetype before = probe.output.count("activated");
        bus.call(QDBusMessage::createMethodCall(item, "/StatusNotifierItem", "org.kde.StatusNotifierItem", click)
                 << 10 << 10);
        EXPECT_TRUE(test::runEventsUntil([&] {
            probe.output += QString::fromUtf8(probe.process.readAllStandardOutput());
            return probe.output.count("activated") == before + 1;
        })) << click;
    }
}

}  // namespace
}  // namespace orvel::app

#include "tray_status_item_test.moc"
