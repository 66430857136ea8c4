#pragma once

#include <functional>

#include <QWidget>

#include "Orvel_Drive/model/app_model_interface.h"

class QPushButton;

namespace orvel::app {

class Avatar;
class Meter;
class PlainLabel;

// The account tab: who is signed in and how much of the storage is used, or
// the sign-in invitation. Each time it comes into view it asks the model for
// fresh usage figures.
class AccountTab : public QWidget {
    Q_OBJECT

public:
    // `openSettingsPage` opens the service's account settings in the browser.
    AccountTab(AppModelInterface& model, std::function<void()> openSettingsPage, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildSignedIn();
    QWidget* buildSignedOut();
    void refresh();

    AppModelInterface& model_;
    std::function<void()> openSettingsPage_;
    QWidget* signedIn_ = nullptr;
    QWidget* signedOut_ = nullptr;
    Avatar* avatar_ = nullptr;
    PlainLabel* email_ = nullptr;
    QWidget* usageRow_ = nullptr;
    PlainLabel* usageLine_ = nullptr;
    PlainLabel* usageFree_ = nullptr;
    Meter* meter_ = nullptr;
    PlainLabel* usageUnknown_ = nullptr;
};

}  // namespace orvel::app
