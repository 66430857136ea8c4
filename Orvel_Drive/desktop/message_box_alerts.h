#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "Orvel_Drive/desktop/alerts.h"

namespace orvel::app {

// Questions as modal QMessageBoxes over the application's window.
class MessageBoxAlerts final : public Alerts {
public:
    // `window`: the application window to bring to the front and put the
    // question over, asked at each question; none or a hidden one leaves the
    // question on its own.
    explicit MessageBoxAlerts(std::function<QWidget*()> window = {});

    // The headline is the title, the message the informative text; the
    // confirming button is the default, the cancelling one answers Escape and
    // the window's close button.
    [[nodiscard]] bool confirm(const Confirmation& question) override;
    void beep() override;

private:
    std::function<QWidget*()> window_;
};

}  // namespace orvel::app
