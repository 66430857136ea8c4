#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QDBusServiceWatcher;

namespace orvel::app {

// One running application per user: the instance that owns a well-known
// name on the session bus. A second launch asks the owner to reopen its
// window and ends; a relaunch (after a language change) queues for the name
// and asks the owner to hand it over, so the old instance ends only once the
// new one is already running.
class SingleInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.orvel.drive.Application")

public:
    static constexpr const char* defaultServiceName = "com.orvel.drive";
    static constexpr const char* objectPath = "/com/orvel/drive/Application";
    static constexpr const char* interfaceName = "com.orvel.drive.Application";

    enum class Claim { owned, runningElsewhere, failed };

    // The name for a bundle of `appGroup`: the default name for the standard
    // group, else one of that group's own, so that a demo or development
    // bundle runs beside the installed application instead of reopening it.
    [[nodiscard]] static QString serviceNameFor(const QString& appGroup);

    explicit SingleInstance(QDBusConnection bus, QString serviceName = defaultServiceName, QObject* parent = nullptr);
    ~SingleInstance() override;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the name. When another instance holds it, asks that one to show
    // its popover and answers runningElsewhere; failed without a session bus.
    [[nodiscard]] Claim claim();
    // Queues for the name and asks its owner to hand it over; `acquired`
    // runs once the name is ours (at once when nobody held it). False when
    // the bus refused.
    [[nodiscard]] bool replace(std::function<void()> acquired);

public slots:
    // Called over the bus by a second launch.
    Q_SCRIPTABLE void Reopen();
    // Called over the bus by a relaunched instance that waits for the name.
    Q_SCRIPTABLE void HandOver();

signals:
    void reopenRequested();
    void handOverRequested();

private:
    [[nodiscard]] bool exportObject();
    void ownerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

    QDBusConnection bus_;
    QString serviceName_;
    bool exported_ = false;
    std::function<void()> acquired_;
    std::unique_ptr<QDBusServiceWatcher> watcher_;
};

}  // namespace orvel::app
