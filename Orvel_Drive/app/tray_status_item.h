#pragma once

#include <QObject>
#include <QSystemTrayIcon>

#include <functional>

#include "Orvel_Drive/app/status_item_host.h"

namespace orvel::app {

// The status item as a QSystemTrayIcon (a StatusNotifierItem on D-Bus, or
// the X11 tray where that is all there is).
class TrayStatusItem final : public QObject, public StatusItemHost {
    Q_OBJECT
    Q_PROPERTY(QString symbol READ symbol)

public:
    explicit TrayStatusItem(QObject* parent = nullptr);

    [[nodiscard]] bool isAvailable() const override;
    void show(const QString& toolTip, std::function<void()> activated) override;
    void setSymbol(const QString& symbol) override;
    [[nodiscard]] QRect geometry() const override;

    [[nodiscard]] QString symbol() const { return symbol_; }
    [[nodiscard]] QSystemTrayIcon& icon() { return icon_; }

private:
    void activate(QSystemTrayIcon::ActivationReason reason);

    QSystemTrayIcon icon_;
    QString symbol_;
    std::function<void()> activated_;
};

}  // namespace orvel::app
