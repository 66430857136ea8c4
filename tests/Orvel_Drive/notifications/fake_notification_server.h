#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace orvel::test {

// A notification server on a bus connection of its own, owning `service`:
// records every Notify call, answers GetCapabilities, and sends the signals
// a click or a close would.
class FakeNotificationServer : public QDBusVirtualObject {
public:
    struct NotifyCall {
        QString appName;
        uint replacesID = 0;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
    };

    FakeNotificationServer(QString service, QStringList capabilities);
    ~FakeNotificationServer() override;

    // Every test process runs its servers under names of its own, so tests
    // may run side by side on one bus.
    [[nodiscard]] static QString uniqueServiceName();

    [[nodiscard]] QDBusConnection connection() const { return connection_; }
    [[nodiscard]] const std::vector<NotifyCall>& calls() const { return calls_; }
    [[nodiscard]] int capabilityCalls() const { return capabilityCalls_; }
    // The id the server gave the last Notify call.
    [[nodiscard]] uint lastID() const { return lastID_; }

    // Broadcasts the signals of a click on `id` and of its closing.
    void click(uint id, const QString& actionKey = QStringLiteral("default"));
    void close(uint id);
    // Gives up the name but stays on the bus, as a replaced server may.
    void releaseName();

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    void emitSignal(const QString& name, const QList<QVariant>& arguments);

    QString service_;
    QStringList capabilities_;
    QDBusConnection connection_;
    std::vector<NotifyCall> calls_;
    QSet<uint> open_;
    int capabilityCalls_ = 0;
    uint nextID_ = 1;
    uint lastID_ = 0;
};

}  // namespace orvel::test
