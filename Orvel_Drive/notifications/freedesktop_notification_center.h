#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Orvel_Drive/notifications/notification_center.h"
#include "platform/localization.h"

namespace orvel::app {

// What the desktop's notification server is told about us.
struct FreedesktopNotificationOptions {
    QString appName = QStringLiteral("Orvel Drive");
    // The application's desktop id: the server shows its icon and groups by it.
    QString desktopEntry = QStringLiteral("com.orvel.drive");
    // The label of the one action, "default": a click on the notification.
    QString actionLabel = QStringLiteral("Open");
    // The well-known name of the server; tests run a server of their own
    // under another name.
    QString service = QStringLiteral("org.freedesktop.Notifications");
    // How long a call may take before it counts as failed; it never blocks.
    int callTimeoutMilliseconds = 10'000;

    // The application's options, the action labelled in the user's language.
    [[nodiscard]] static FreedesktopNotificationOptions application(const LocalizationTable& texts);
};

// The user notification centre of this desktop: org.freedesktop.Notifications
// on the session bus. Every call is asynchronous, so a slow or missing server
// never holds up the GUI thread; a post the server does not take is dropped.
// Lives on the GUI thread.
//
// Clicks are believed only for notifications this process posted, and only
// from the connection that took the post (the owner of the server's name when
// it answered): anyone on the bus can send an ActionInvoked signal.
class FreedesktopNotificationCenter : public QObject, public NotificationCenter {
    Q_OBJECT

public:
    static constexpr const char* objectPath = "/org/freedesktop/Notifications";
    static constexpr const char* interfaceName = "org.freedesktop.Notifications";

    FreedesktopNotificationCenter(QDBusConnection connection, FreedesktopNotificationOptions options,
                                  QObject* parent = nullptr);

    void post(const Notification& notification) override;
    void setActionHandler(ActionHandler handler) override;

signals:
    // The server answered a post: with the id it gave the notification, or
    // 0 when the post failed.
    void postAnswered(const QString& requestID, uint serverID);

private slots:
    void actionInvoked(uint serverID, const QString& actionKey, const QDBusMessage& message);
    void notificationClosed(uint serverID, uint reason, const QDBusMessage& message);
    void serverChanged(const QString& service, const QString& oldOwner, const QString& newOwner);

private:
    // One request id: the notification the server shows for it, if any.
    struct Shown {
        std::uint32_t serverID = 0;
        QString owner;  // the unique name of the server connection that took it
        std::string action;
        bool inFlight = false;
        // Posted again while a post was in flight: sent once its id is known,
        // so it replaces rather than duplicates.
        std::optional<Notification> next;
    };
    enum class Capabilities { unknown, asking, known };

    void askCapabilities();
    void send(const Notification& notification);
    // Sends `call` and runs `answer` with the reply or the error, always
    // later on this object's thread.
    void whenAnswered(const QDBusMessage& call, std::function<void(const QDBusMessage&)> answer);
    void answered(const std::string& requestID, const std::string& action, const QDBusMessage& reply);
    [[nodiscard]] Shown* shownBy(std::uint32_t serverID, const QString& sender);
    [[nodiscard]] QString bodyText(const std::string& body) const;

    QDBusConnection connection_;
    FreedesktopNotificationOptions options_;
    ActionHandler handler_;
    std::map<std::string, Shown> shown_;
    Capabilities capabilities_ = Capabilities::unknown;
    bool bodyMarkup_ = false;
    std::vector<Notification> waitingForCapabilities_;
};

// The body as a server that renders markup shows it literally.
[[nodiscard]] QString escapeNotificationMarkup(const QString& text);

}  // namespace orvel::app
