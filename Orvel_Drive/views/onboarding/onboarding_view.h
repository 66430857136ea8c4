#pragma once

#include <functional>

#include <QWidget>

#include "Orvel_Drive/model/app_model_interface.h"
#include "Orvel_Drive/views/onboarding/onboarding_steps.h"

class QStackedLayout;

namespace orvel::app {

class EnableScreen;
class WaitingScreen;
class WelcomeScreen;

// The onboarding window's content, 600 × 470: the welcome screen, the
// waiting screen while the sign-in runs, and the enable screen once it has
// succeeded. Follows the model's `changed()`; Return presses the screen's
// main button and Escape cancels a running sign-in.
class OnboardingView : public QWidget {
    Q_OBJECT

public:
    // `finish` runs when the user is done; it may delete this view later,
    // never during the call.
    OnboardingView(AppModelInterface& model, std::function<void()> finish, QWidget* parent = nullptr);

    [[nodiscard]] OnboardingStep step() const { return step_; }
    [[nodiscard]] OnboardingScreen screen() const { return screen_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void refresh();
    void present(OnboardingScreen screen);
    void done();

    AppModelInterface& model_;
    std::function<void()> finish_;
    OnboardingStep step_ = OnboardingStep::welcome;
    Phase lastPhase_;
    OnboardingScreen screen_ = OnboardingScreen::welcome;
    QStackedLayout* screens_;
    WelcomeScreen* welcome_;
    WaitingScreen* waiting_;
    // Made when the step turns to enable, so its texts are read then.
    EnableScreen* enable_ = nullptr;
};

}  // namespace orvel::app
