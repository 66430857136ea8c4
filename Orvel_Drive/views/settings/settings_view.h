#pragma once

#include <QWidget>

#include <functional>
#include <optional>

#include "Orvel_Drive/model/app_model_interface.h"
#include "platform/preferences.h"

namespace orvel::app {

// What the settings need besides the model.
struct SettingsEnvironment {
    // The application's own preferences (language, notification switches);
    // none when they cannot be opened.
    std::optional<Preferences> standard;
    // Starts a new instance of the application and quits this one once the
    // new one runs; leaves this one running when it cannot start.
    std::function<void()> relaunch;
};

// The settings window's content: the tab bar and the account, sync, general
// and about tabs. Follows the model's `changed()`.
class SettingsView : public QWidget {
    Q_OBJECT

public:
    enum class Tab { account, sync, general, about };

    SettingsView(AppModelInterface& model, SettingsEnvironment environment, Tab tab = Tab::account,
                 QWidget* parent = nullptr);

    [[nodiscard]] Tab tab() const { return tab_; }
    void showTab(Tab tab);

private:
    Tab tab_;
};

}  // namespace orvel::app
