/*
 * Runs the desktop application. It creates the Qt application and settles single-instance
 * ownership on the session bus. It then builds the desktop services, dependencies, model and
 * delegate, wires up notifications and instance signals, and enters the event loop. A launch with
 * the replace argument waits for the running instance to hand the name over; a plain launch exits
 * when another instance already holds it.
 */
#include "Orvel_Drive/app/run_application.h"

#include <QApplication>
#include <QDBusConnection>
#include <QEventLoop>
#include <QPointer>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <memory>

#include "Orvel_Drive/app/app_delegate.h"
#include "Orvel_Drive/app/notification_routes.h"
#include "Orvel_Drive/app/single_instance.h"
#include "Orvel_Drive/app/standard_dependencies.h"
#include "Orvel_Drive/app/tray_status_item.h"
#include "Orvel_Drive/desktop/autostart_login_item.h"
#include "Orvel_Drive/desktop/desktop_url_opener.h"
#include "Orvel_Drive/desktop/desktop_workspace.h"
#include "Orvel_Drive/desktop/logind_wake_watcher.h"
#include "Orvel_Drive/desktop/message_box_alerts.h"
#include "Orvel_Drive/model/app_model.h"
#include "Orvel_Drive/notifications/freedesktop_notification_center.h"
#include "Orvel_Drive/views/components/symbol.h"
#include "shared/config/configuration.h"

namespace orvel::app {
namespace {

// How long a relaunched instance waits for the old one to let go of the name.
constexpr int handOverTimeoutMilliseconds = 20'000;

// Waits for the running instance to hand the name over; false when it did not.
bool takeOver(SingleInstance& instance) {
    QEventLoop loop;
    bool acquired = false;
    // A false return means the hand-over could not be requested at all.
    if (!instance.replace([&] {
            acquired = true;
            loop.quit();
        })) {
        return false;
    }
    // The callback may already have run inside replace, so there is no wait. Otherwise a local
    // loop runs until the callback or the timer quits it.
    if (acquired) return true;
    QTimer::singleShot(handOverTimeoutMilliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    return acquired;
}

}  // namespace

bool relaunchApplication() {
    const QString program = QString::fromStdString(runningProgramPath().string());
    // The detached copy carries the replace argument, so it asks this instance to hand over. The
    // handOverRequested connection below then quits this one.
    return QProcess::startDetached(program, {QString::fromLatin1(replaceArgument)});
}

int runApplication(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvel Drive"));
    QApplication::setDesktopFileName(QStringLiteral("com.orvel.drive"));
    QApplication::setQuitOnLastWindowClosed(false);
    ensureIconTheme();

    SingleInstance instance(QDBusConnection::sessionBus(),
                            SingleInstance::serviceNameFor(QString::fromStdString(appGroupIdentifier())));
    // With no bus connection a failed take-over is ignored and this launch carries on.
    if (QApplication::arguments().contains(QString::fromLatin1(replaceArgument))) {
        // Without a bus there is nobody to replace; a refused hand-over means
        // the old instance still runs, and two must not.
        if (!takeOver(instance) && QDBusConnection::sessionBus().isConnected()) return 1;
    } else if (instance.claim() == SingleInstance::Claim::runningElsewhere) {
        // Another instance holds the name, so this launch ends successfully without building
        // anything.
        return 0;
    }

    // The alerts need the delegate's front window, but the delegate is built later. This shared
    // QPointer is filled once the delegate exists, and the lambda yields null before that or after
    // the delegate is destroyed.
    auto frontWindow = std::make_shared<QPointer<AppDelegate>>();
    auto workspace = std::make_shared<DesktopWorkspace>();
    DesktopSeams desktop{
        .workspace = workspace,
        .loginItem = std::make_shared<AutostartLoginItem>(runningProgramPath()),
        .wakeWatcher = std::make_shared<LogindWakeWatcher>(),
        .alerts = std::make_shared<MessageBoxAlerts>(
            [frontWindow]() -> QWidget* { return *frontWindow ? (*frontWindow)->frontWindow() : nullptr; }),
        .notifications = std::make_shared<FreedesktopNotificationCenter>(
            QDBusConnection::sessionBus(), FreedesktopNotificationOptions::application(LocalizationTable::current())),
        .browser = std::make_shared<DesktopURLOpener>(),
    };
    // The notifier, base URL and workers are copied out before the model part of the dependencies
    // is moved into the model.
    StandardDependencies dependencies = standardDependencies(std::move(desktop));
    const std::shared_ptr<Notifier> notifier = dependencies.notifier;
    const URL service = dependencies.model.baseURL;
    const std::shared_ptr<Workers> workers = dependencies.model.workers;
    AppModel model(std::move(dependencies.model));

    // The delegate's lambdas hold the model by reference. The model is declared first, so it is
    // destroyed after the delegate.
    AppDelegate delegate(
        DelegateModel{
            .view = model,
            .start = [&model](std::function<void()> accountKnown) { model.start(std::move(accountKnown)); },
            .setPopoverVisible = [&model](bool visible) { model.setPopoverVisible(visible); },
        },
        AppDelegate::Components{
            .statusItem = std::make_unique<TrayStatusItem>(),
            .settings =
                SettingsEnvironment{
                    .standard = Preferences::suite(applicationBundleIdentifier),
                    .relaunch = [] { static_cast<void>(relaunchApplication()); },
                    .workers = workers,
                },
        });
    *frontWindow = &delegate;
    // Set only now, because the callback needs the delegate.
    model.showSyncSettings = [&delegate] { delegate.openSyncSettings(); };
    // Without a notifier no click routes are installed.
    if (notifier) {
        routeNotifications(
            *notifier, delegate,
            NotificationRoutes{
                .openInFinder = [&model] { model.openInFinder(); },
                .reveal = [&model](const std::string& identifier) { model.reveal(identifier); },
                .openPage = [workspace](const URL& page) { static_cast<void>(workspace->openURL(page)); },
                .baseURL = service,
            });
    }
    QObject::connect(&instance, &SingleInstance::reopenRequested, &delegate, &AppDelegate::reopen);
    // Queued, so the quit happens on a later loop turn instead of inside the signal's emission.
    QObject::connect(&instance, &SingleInstance::handOverRequested, &application, &QApplication::quit,
                     Qt::QueuedConnection);

    // Started before exec, so the tray item and popover exist by the time the loop begins
    // delivering events.
    delegate.start();
    return QApplication::exec();
}

}  // namespace orvel::app
