#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "Orvel_Drive/model/app_model_interface.h"
#include "Orvel_Drive/views/popover/popover_hooks.h"

namespace orvel::app {

class LinkButton;
class PlainLabel;
class PrimaryButton;
class Spinner;

// The popover without an account: the logo, a short invitation and the
// sign-in button, or, while a sign-in runs, a spinner and a cancel link; the
// last sign-in's error; links to the settings and to quit.
class SignedOutPanel : public QWidget {
    Q_OBJECT

public:
    SignedOutPanel(AppModelInterface& model, std::function<void()> openSettings, const PopoverHooks& hooks,
                   QWidget* parent = nullptr);

    void present(bool signingIn, const std::optional<std::string>& signInError);

private:
    AppModelInterface& model_;
    PrimaryButton* signIn_;
    Spinner* spinner_;
    LinkButton* cancel_;
    PlainLabel* error_;
};

}  // namespace orvel::app
