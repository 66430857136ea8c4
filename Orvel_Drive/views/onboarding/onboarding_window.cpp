#include "Orvel_Drive/views/onboarding/onboarding_window.h"

namespace orvel::app {

void OnboardingWindow::show(AppModelInterface&) {
    if (!window_) {
        window_ = new QWidget();
        window_->setObjectName("onboarding");
        window_->setAttribute(Qt::WA_QuitOnClose, false);
    }
    window_->show();
    window_->raise();
}

}  // namespace orvel::app
