#include "Orvel_Drive/views/onboarding/onboarding_window.h"

#include <QGuiApplication>
#include <QScreen>

#include "Orvel_Drive/views/onboarding/onboarding_view.h"

namespace orvel::app {
namespace {

void bringToFront(QWidget& window) {
    window.show();
    window.raise();
    window.activateWindow();
}

void centreOnScreen(QWidget& window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

}  // namespace

OnboardingWindow::~OnboardingWindow() { delete window_.data(); }

void OnboardingWindow::show(AppModelInterface& model) {
    if (window_) {
        bringToFront(*window_);
        return;
    }
    QPointer<OnboardingWindow> self(this);
    auto* view = new OnboardingView(model, [self] {
        if (self) self->finish();
    });
    view->setObjectName("onboarding");
    // A closable window of fixed size without a title of its own; closing
    // hides it and must never end the tray application.
    view->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    view->setAttribute(Qt::WA_QuitOnClose, false);
    centreOnScreen(*view);
    window_ = view;
    bringToFront(*view);
}

void OnboardingWindow::finish() {
    QPointer<QWidget> window = window_;
    window_ = nullptr;
    if (!window) return;
    window->close();
    // Later: finishing is a click of a button inside this window.
    window->deleteLater();
}

}  // namespace orvel::app
