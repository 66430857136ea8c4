// Shows the application's status item and nothing else, for the tray's smoke
// test: prints "shown" once the item is up (or "no tray" and exits 3), then
// "activated" on each click the tray reports.

#include <QApplication>

#include <cstdio>

#include "Orvel_Drive/app/tray_status_item.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    orvel::app::TrayStatusItem item;
    if (!item.isAvailable()) {
        std::puts("no tray");
        return 3;
    }
    item.setSymbol(QStringLiteral("icloud"));
    item.show(QStringLiteral("Orvel Drive"), [] {
        std::puts("activated");
        std::fflush(stdout);
    });
    std::puts("shown");
    std::fflush(stdout);
    return QApplication::exec();
}
