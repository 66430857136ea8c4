#pragma once

#include <QWidget>

#include "Orvel_Drive/model/app_model_interface.h"
#include "common/time/clock.h"

class QPushButton;

namespace orvel::app {

class SettingsRow;
class SwitchButton;

// The sync tab: the sync status with "sync now" and the pause switch, the
// two drive folders with their item counts, and the way to the extension's
// settings.
class SyncTab : public QWidget {
    Q_OBJECT

public:
    // `now`: the wall clock the last sync's age is measured against.
    SyncTab(AppModelInterface& model, Clock now, QWidget* parent = nullptr);

private:
    void refresh();

    AppModelInterface& model_;
    Clock now_;
    SettingsRow* statusRow_ = nullptr;
    QPushButton* syncNow_ = nullptr;
    SwitchButton* pause_ = nullptr;
    SettingsRow* folderRows_[2] = {};
    QPushButton* finder_ = nullptr;
};

}  // namespace orvel::app
