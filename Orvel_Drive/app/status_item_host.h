#pragma once

#include <QRect>
#include <QString>

#include <functional>

namespace orvel::app {

// Where the status item lives: the desktop's tray. Behind an interface of our
// own because many desktops (and every headless machine) have no tray, and
// the application must then show itself another way.
class StatusItemHost {
public:
    virtual ~StatusItemHost() = default;

    // Whether the desktop can show the item at all.
    [[nodiscard]] virtual bool isAvailable() const = 0;
    // Shows the item with its tool tip; `activated` runs on every left or
    // right click (both toggle the popover; there is no context menu).
    virtual void show(const QString& toolTip, std::function<void()> activated) = 0;
    // The picture: a symbol name of the views ("icloud", "icloud.slash", ...).
    virtual void setSymbol(const QString& symbol) = 0;
    // Where the item is on the screen; empty when the tray does not say.
    [[nodiscard]] virtual QRect geometry() const = 0;
};

}  // namespace orvel::app
