#include "Orvel_Drive/app/tray_status_item.h"

#include <QApplication>
#include <QIcon>
#include <QPalette>

#include "Orvel_Drive/views/components/symbol.h"

namespace orvel::app {

TrayStatusItem::TrayStatusItem(QObject* parent) : QObject(parent), icon_(this) {
    connect(&icon_, &QSystemTrayIcon::activated, this, &TrayStatusItem::activate);
}

bool TrayStatusItem::isAvailable() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

void TrayStatusItem::show(const QString& toolTip, std::function<void()> activated) {
    activated_ = std::move(activated);
    icon_.setToolTip(toolTip);
    // A tray shows nothing for an item without a picture.
    if (symbol_.isEmpty()) setSymbol(QStringLiteral("icloud.slash"));
    icon_.show();
}

void TrayStatusItem::setSymbol(const QString& symbol) {
    if (symbol == symbol_ && !icon_.icon().isNull()) return;
    symbol_ = symbol;
    // One colour, like the panel's own symbols; both sizes panels ask for.
    const QColor tint = QApplication::palette().color(QPalette::WindowText);
    QIcon picture;
    for (const int pixels : {16, 22, 32, 48}) picture.addPixmap(symbolPixmap(symbol, pixels, tint));
    icon_.setIcon(picture);
}

QRect TrayStatusItem::geometry() const { return icon_.geometry(); }

void TrayStatusItem::activate(QSystemTrayIcon::ActivationReason reason) {
    // Left click is Trigger, right click Context (no menu is set); the second
    // click of a double click is left alone, its first one already toggled.
    if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::Context) return;
    if (activated_) activated_();
}

}  // namespace orvel::app
