#pragma once

#include <QWidget>

#include <functional>

#include "Orvel_Drive/model/app_model_interface.h"

namespace orvel::app {

// The content of the status item's popover: the signed-in panel (header,
// status card, banners, recent files, usage footer) or the sign-in panel.
// Follows the model's `changed()`.
class PopoverView : public QWidget {
    Q_OBJECT

public:
    // `openSettings` opens the settings window.
    PopoverView(AppModelInterface& model, std::function<void()> openSettings, QWidget* parent = nullptr);
};

}  // namespace orvel::app
