#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "Orvel_Drive/model/app_model_interface.h"
#include "Orvel_Drive/views/popover/popover_hooks.h"

class QAction;
class QMenu;
class QToolButton;

namespace orvel::app {

class Avatar;
class ElidedLabel;
class IconButton;

// The popover's top line: the account's avatar and address, the sync-now
// button and the "more" menu (settings, pause or resume, sync now, the web
// page, sign out, quit).
class PopoverHeader : public QWidget {
    Q_OBJECT

public:
    PopoverHeader(AppModelInterface& model, std::function<void()> openSettings, const PopoverHooks& hooks,
                  QWidget* parent = nullptr);

    void present(const std::optional<std::string>& email, bool paused);

    [[nodiscard]] QMenu* menu() const { return menu_; }

private:
    AppModelInterface& model_;
    Avatar* avatar_;
    ElidedLabel* account_;
    IconButton* syncNow_;
    QToolButton* more_;
    QMenu* menu_;
    QAction* pause_;
    std::optional<std::string> email_;
    std::optional<bool> paused_;
};

}  // namespace orvel::app
