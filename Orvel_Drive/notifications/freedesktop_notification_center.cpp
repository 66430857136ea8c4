#include "Orvel_Drive/notifications/freedesktop_notification_center.h"

#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <utility>

namespace orvel::app {

namespace {

// The key of the one action we offer; servers invoke it on a click of the body.
const QString defaultActionKey = QStringLiteral("default");

}  // namespace

FreedesktopNotificationOptions FreedesktopNotificationOptions::application(const LocalizationTable& texts) {
    FreedesktopNotificationOptions options;
    options.actionLabel = QString::fromStdString(texts.text("notify.action.open"));
    return options;
}

QString escapeNotificationMarkup(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (QChar character : text) {
        if (character == u'&') {
            escaped += QStringLiteral("&amp;");
        } else if (character == u'<') {
            escaped += QStringLiteral("&lt;");
        } else if (character == u'>') {
            escaped += QStringLiteral("&gt;");
        } else {
            escaped += character;
        }
    }
    return escaped;
}

FreedesktopNotificationCenter::FreedesktopNotificationCenter(QDBusConnection connection,
                                                             FreedesktopNotificationOptions options, QObject* parent)
    : QObject(parent), connection_(std::move(connection)), options_(std::move(options)) {
    const QString path = QString::fromLatin1(objectPath);
    const QString interface = QString::fromLatin1(interfaceName);
    // Subscribed from every sender: the slots believe only the connection
    // that took the post, while it still owns the name, which is stricter
    // than a match on the name and needs no blocking look-up of its owner.
    connection_.connect(QString(), path, interface, QStringLiteral("ActionInvoked"), this,
                        SLOT(actionInvoked(uint, QString, QDBusMessage)));
    connection_.connect(QString(), path, interface, QStringLiteral("NotificationClosed"), this,
                        SLOT(notificationClosed(uint, uint, QDBusMessage)));
    auto* watcher =
        new QDBusServiceWatcher(options_.service, connection_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &FreedesktopNotificationCenter::serverChanged);
}

void FreedesktopNotificationCenter::setActionHandler(ActionHandler handler) { handler_ = std::move(handler); }

void FreedesktopNotificationCenter::post(const Notification& notification) {
    // The body is escaped only when the server renders markup, so the
    // capabilities come first; read once, when the first notification goes out.
    if (capabilities_ != Capabilities::known) {
        waitingForCapabilities_.push_back(notification);
        if (capabilities_ == Capabilities::unknown) askCapabilities();
        return;
    }
    send(notification);
}

void FreedesktopNotificationCenter::askCapabilities() {
    capabilities_ = Capabilities::asking;
    const QDBusMessage call =
        QDBusMessage::createMethodCall(options_.service, QString::fromLatin1(objectPath),
                                       QString::fromLatin1(interfaceName), QStringLiteral("GetCapabilities"));
    whenAnswered(call, [this](const QDBusMessage& reply) {
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            bodyMarkup_ = reply.arguments().constFirst().toStringList().contains(QStringLiteral("body-markup"));
            capabilities_ = Capabilities::known;
        } else {
            // No server yet: plain bodies now, and ask again with the next post.
            bodyMarkup_ = false;
            capabilities_ = Capabilities::unknown;
        }
        std::vector<Notification> waiting = std::exchange(waitingForCapabilities_, {});
        for (const Notification& notification : waiting) send(notification);
    });
}

void FreedesktopNotificationCenter::whenAnswered(const QDBusMessage& call,
                                                 std::function<void(const QDBusMessage&)> answer) {
    const QDBusPendingCall pending = connection_.asyncCall(call, options_.callTimeoutMilliseconds);
    if (pending.isFinished()) {
        // Failed at once (no bus): still answered later, never inside post().
        QMetaObject::invokeMethod(
            this, [answer = std::move(answer), reply = pending.reply()] { answer(reply); }, Qt::QueuedConnection);
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(pending, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [answer = std::move(answer)](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                answer(finished->reply());
            });
}

QString FreedesktopNotificationCenter::bodyText(const std::string& body) const {
    const QString text = QString::fromStdString(body);
    return bodyMarkup_ ? escapeNotificationMarkup(text) : text;
}

void FreedesktopNotificationCenter::send(const Notification& notification) {
    Shown& shown = shown_[notification.requestID];
    if (shown.inFlight) {
        shown.next = notification;
        return;
    }
    shown.inFlight = true;

    QDBusMessage call = QDBusMessage::createMethodCall(options_.service, QString::fromLatin1(objectPath),
                                                       QString::fromLatin1(interfaceName), QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), options_.desktopEntry}};
    call << options_.appName << QVariant::fromValue<uint>(shown.serverID) << QString()
         << QString::fromStdString(notification.title) << bodyText(notification.body)
         << QStringList{defaultActionKey, options_.actionLabel} << hints << QVariant::fromValue<int>(-1);

    whenAnswered(call, [this, requestID = notification.requestID, action = notification.action](
                           const QDBusMessage& reply) { answered(requestID, action, reply); });
}

void FreedesktopNotificationCenter::answered(const std::string& requestID, const std::string& action,
                                             const QDBusMessage& reply) {
    auto found = shown_.find(requestID);
    if (found == shown_.end()) return;
    Shown& shown = found->second;
    shown.inFlight = false;
    const bool delivered = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty();
    const uint serverID = delivered ? reply.arguments().constFirst().toUInt() : 0;
    if (serverID != 0) {
        shown.serverID = serverID;
        shown.owner = reply.service();
        shown.action = action;
    } else {
        shown.serverID = 0;
        shown.owner.clear();
    }
    std::optional<Notification> next = std::exchange(shown.next, std::nullopt);
    if (!next && shown.serverID == 0) shown_.erase(found);
    emit postAnswered(QString::fromStdString(requestID), serverID);
    if (next) send(*next);
}

FreedesktopNotificationCenter::Shown* FreedesktopNotificationCenter::shownBy(std::uint32_t serverID,
                                                                             const QString& sender) {
    if (serverID == 0 || sender.isEmpty()) return nullptr;
    for (auto& [requestID, shown] : shown_) {
        if (shown.serverID == serverID && shown.owner == sender) return &shown;
    }
    return nullptr;
}

void FreedesktopNotificationCenter::actionInvoked(uint serverID, const QString& actionKey,
                                                  const QDBusMessage& message) {
    if (actionKey != defaultActionKey) return;
    const Shown* shown = shownBy(serverID, message.service());
    if (shown == nullptr || !handler_) return;
    // Copies: the handler may post or replace the handler while it runs.
    const std::string action = shown->action;
    const ActionHandler handler = handler_;
    handler(action);
}

void FreedesktopNotificationCenter::notificationClosed(uint serverID, uint, const QDBusMessage& message) {
    Shown* shown = shownBy(serverID, message.service());
    if (shown == nullptr) return;
    // A later post of the same request id starts a new notification.
    shown->serverID = 0;
    shown->owner.clear();
    if (!shown->inFlight) {
        std::erase_if(shown_, [](const auto& entry) { return entry.second.serverID == 0 && !entry.second.inFlight; });
    }
}

void FreedesktopNotificationCenter::serverChanged(const QString&, const QString&, const QString& newOwner) {
    // Another server knows none of the earlier one's ids, and may render
    // markup differently. Answers reach us in the order the bus sent them, so
    // every answer of the earlier server came before this.
    for (auto& [requestID, shown] : shown_) {
        if (shown.owner == newOwner) continue;
        shown.serverID = 0;
        shown.owner.clear();
    }
    std::erase_if(shown_, [](const auto& entry) { return entry.second.serverID == 0 && !entry.second.inFlight; });
    if (capabilities_ == Capabilities::known) capabilities_ = Capabilities::unknown;
}

}  // namespace orvel::app
