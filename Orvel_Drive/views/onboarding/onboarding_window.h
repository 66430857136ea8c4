#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "Orvel_Drive/model/app_model_interface.h"

// Also tested in tests/Orvel_Drive/views/onboarding/onboarding_texts_test.cpp.
namespace orvel::app {

// The window that greets a user who is not signed in: welcome and sign-in,
// waiting for the browser, then how to find the drive. Owned by the
// application for its whole life; the window is made on first show.
// Closing the window only hides it, with its step kept; finishing drops it,
// so the next show starts again at the welcome screen.
class OnboardingWindow : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~OnboardingWindow() override;

    // Shows the window (making it on first use) and brings it to the front.
    void show(AppModelInterface& model);
    // The window once shown, else null; null again after the user finished.
    [[nodiscard]] QWidget* window() const { return window_; }

private:
    void finish();

    QPointer<QWidget> window_;
};

}  // namespace orvel::app
