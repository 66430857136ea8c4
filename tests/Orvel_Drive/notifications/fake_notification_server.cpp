#include "tests/Orvel_Drive/notifications/fake_notification_server.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMetaType>

#include <stdexcept>

#include "Orvel_Drive/notifications/freedesktop_notification_center.h"

namespace orvel::test {

namespace {

// Qt reuses an existing connection of the same name, so a counter gives each server its own
// connection; names start at 1.
QString connectionName() {
    static int count = 0;
    return QStringLiteral("fake-notification-server-%1").arg(++count);
}

}  // namespace

QString FakeNotificationServer::uniqueServiceName() {
    static int count = 0;
    // The process id keeps names apart between test processes on one bus, and the counter keeps
    // them apart within one process.
    return QStringLiteral("com.orvel.test.Notifications.p%1.n%2").arg(QCoreApplication::applicationPid()).arg(++count);
}

FakeNotificationServer::FakeNotificationServer(QString service, QStringList capabilities)
    : service_(std::move(service)), capabilities_(std::move(capabilities)),
      connection_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName())) {
    // Throwing here keeps a test from running against a server that never took its name.
    if (!connection_.registerVirtualObject(QString::fromLatin1(app::FreedesktopNotificationCenter::objectPath), this) ||
        !connection_.registerService(service_)) {
        throw std::runtime_error("the fake notification server could not take its name");
    }
}

FakeNotificationServer::~FakeNotificationServer() {
    connection_.unregisterService(service_);
    connection_.unregisterObject(QString::fromLatin1(app::FreedesktopNotificationCenter::objectPath));
    QDBusConnection::disconnectFromBus(connection_.name());
}

// No introspection data is offered; callers go by the message itself.
QString FakeNotificationServer::introspect(const QString&) const { return {}; }

bool FakeNotificationServer::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    // Returning false leaves messages on other interfaces unhandled.
    if (message.interface() != QString::fromLatin1(app::FreedesktopNotificationCenter::interfaceName)) return false;
    if (message.member() == QStringLiteral("GetCapabilities")) {
        ++capabilityCalls_;
        connection.send(message.createReply(QVariant(capabilities_)));
        return true;
    }
    // Only a Notify whose signature matches exactly is handled, so the indexed reads below stay in
    // range.
    if (message.member() != QStringLiteral("Notify") || message.signature() != QStringLiteral("susssasa{sv}i")) {
        return false;
    }
    const QList<QVariant> arguments = message.arguments();
    // a{sv} arrives as a QDBusArgument, hence qdbus_cast for the hints.
    NotifyCall call{
        .appName = arguments[0].toString(),
        .replacesID = arguments[1].toUInt(),
        .icon = arguments[2].toString(),
        .summary = arguments[3].toString(),
        .body = arguments[4].toString(),
        .actions = arguments[5].toStringList(),
        .hints = qdbus_cast<QVariantMap>(arguments[6]),
        .expireTimeout = arguments[7].toInt(),
    };
    // A replacesID is honoured only while that id is still open; otherwise a fresh id comes from
    // nextID_, starting at 1. For example: the first Notify gets 1, replacing 1 keeps 1, and after
    // close(1) a replace of 1 gets 2.
    lastID_ = open_.contains(call.replacesID) ? call.replacesID : nextID_++;
    open_.insert(lastID_);
    calls_.push_back(std::move(call));
    connection.send(message.createReply(QVariant::fromValue<uint>(lastID_)));
    return true;
}

void FakeNotificationServer::emitSignal(const QString& name, const QList<QVariant>& arguments) {
    QDBusMessage signal =
        QDBusMessage::createSignal(QString::fromLatin1(app::FreedesktopNotificationCenter::objectPath),
                                   QString::fromLatin1(app::FreedesktopNotificationCenter::interfaceName), name);
    signal.setArguments(arguments);
    connection_.send(signal);
}

void FakeNotificationServer::click(uint id, const QString& actionKey) {
    // Only ActionInvoked is sent here; closing is a separate call.
    emitSignal(QStringLiteral("ActionInvoked"), {QVariant::fromValue<uint>(id), actionKey});
}

// The object and the connection stay, so this server can still send signals without owning the
// name.
void FakeNotificationServer::releaseName() { connection_.unregisterService(service_); }

void FakeNotificationServer::close(uint id) {
    // Forgetting the id makes a later replace of it receive a new id.
    open_.remove(id);
    // Reason 2: dismissed by the user.
    emitSignal(QStringLiteral("NotificationClosed"), {QVariant::fromValue<uint>(id), QVariant::fromValue<uint>(2)});
}

}  // namespace orvel::test
