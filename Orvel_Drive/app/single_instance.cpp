/*
 * Keeps one running instance per user by holding a name on the session bus, and serves the two bus
 * methods that later launches call on the owner. A normal launch calls claim, which either takes
 * the name or sends the owner Reopen and reports that it runs elsewhere. A relaunch calls replace,
 * which queues for the name, sends HandOver and runs its stored callback once the bus makes this
 * connection the owner. Both paths export this object first, and it is unregistered on destruction
 * only if that export succeeded.
 */
#include "Orvel_Drive/app/single_instance.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QStringList>

#include <utility>

namespace orvel::app {
namespace {

// Upper bound on the blocking Reopen call, so an owner that never answers holds up a second launch
// for at most five seconds.
constexpr int callTimeoutMilliseconds = 5'000;

}  // namespace

QString SingleInstance::serviceNameFor(const QString& appGroup) {
    // An empty or standard group keeps the shared name, so every standard bundle finds the same
    // owner.
    if (appGroup.isEmpty() || appGroup == QLatin1String("group.com.orvel.drive")) return defaultServiceName;
    // Bus name elements hold only ASCII letters, digits, "_" and "-", and
    // none is empty or starts with a digit.
    QStringList elements{QString::fromLatin1(defaultServiceName)};
    // Example: "group.demo.1x" gives the parts "group", "demo" and "1x"; the last starts with a
    // digit and becomes "_1x", so the result is "com.orvel.drive.group.demo._1x".
    for (const QString& part : appGroup.split(QLatin1Char('.'))) {
        QString element;
        for (const QChar c : part) {
            const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                                 c == u'_' || c == u'-';
            // Every other character, non-ASCII included, becomes "_", so "a b" and "a_b" map to
            // the same name.
            element += allowed ? c : QChar(u'_');
        }
        // A leading, trailing or doubled dot gives an empty part, which becomes "_".
        if (element.isEmpty() || element.front().isDigit()) element.prepend(u'_');
        elements.append(element);
    }
    return elements.join(QLatin1Char('.'));
}

SingleInstance::SingleInstance(QDBusConnection bus, QString serviceName, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), serviceName_(std::move(serviceName)) {}

SingleInstance::~SingleInstance() {
    if (exported_) bus_.unregisterObject(objectPath);
}

bool SingleInstance::exportObject() {
    // Registration is retried until it succeeds and then remembered, so claim and replace can both
    // call this; only the Q_SCRIPTABLE slots are exposed.
    if (!exported_) exported_ = bus_.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots);
    return exported_;
}

SingleInstance::Claim SingleInstance::claim() {
    // The object is exported before the name is requested, so other launches can call in as soon
    // as this instance owns the name.
    if (!bus_.isConnected() || bus_.interface() == nullptr || !exportObject()) return Claim::failed;
    const auto reply = bus_.interface()->registerService(serviceName_, QDBusConnectionInterface::DontQueueService,
                                                         QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) return Claim::failed;
    if (reply.value() == QDBusConnectionInterface::ServiceRegistered) return Claim::owned;
    // Waits with the event loop running: in tests the owner answers from this thread.
    const QDBusMessage call = QDBusMessage::createMethodCall(serviceName_, objectPath, interfaceName, "Reopen");
    // The reply is ignored: the answer is runningElsewhere whether the owner replied, failed or
    // timed out.
    static_cast<void>(bus_.call(call, QDBus::BlockWithGui, callTimeoutMilliseconds));
    return Claim::runningElsewhere;
}

bool SingleInstance::replace(std::function<void()> acquired) {
    if (!bus_.isConnected() || bus_.interface() == nullptr || !exportObject()) return false;
    acquired_ = std::move(acquired);
    // The watcher exists before the request, so an owner change that follows the queued request at
    // once is still seen.
    watcher_ = std::make_unique<QDBusServiceWatcher>(serviceName_, bus_, QDBusServiceWatcher::WatchForOwnerChange);
    connect(watcher_.get(), &QDBusServiceWatcher::serviceOwnerChanged, this, &SingleInstance::ownerChanged);
    const auto reply = bus_.interface()->registerService(serviceName_, QDBusConnectionInterface::QueueService,
                                                         QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() == QDBusConnectionInterface::ServiceNotRegistered) {
        watcher_.reset();
        return false;
    }
    if (reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        watcher_.reset();
        // exchange empties acquired_ before calling it, so the callback runs at most once.
        if (auto done = std::exchange(acquired_, {})) done();
        return true;
    }
    // Queued: the owner ends when asked, and the bus passes the name on.
    bus_.asyncCall(QDBusMessage::createMethodCall(serviceName_, objectPath, interfaceName, "HandOver"));
    return true;
}

void SingleInstance::ownerChanged(const QString&, const QString&, const QString& newOwner) {
    // Only the change that names this connection's unique name as owner counts; the old owner
    // leaving reports an empty new owner.
    if (newOwner != bus_.baseService()) return;
    // Not deleted here: this runs inside the watcher's own signal.
    watcher_.release()->deleteLater();
    if (auto done = std::exchange(acquired_, {})) done();
}

void SingleInstance::Reopen() { emit reopenRequested(); }

void SingleInstance::HandOver() { emit handOverRequested(); }

}  // namespace orvel::app
