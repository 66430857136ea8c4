#include "Orvel_Drive/views/settings/settings_view.h"

namespace orvel::app {

SettingsView::SettingsView(AppModelInterface&, SettingsEnvironment, Tab tab, QWidget* parent)
    : QWidget(parent), tab_(tab) {
    setObjectName("settings");
}

void SettingsView::showTab(Tab tab) { tab_ = tab; }

}  // namespace orvel::app
