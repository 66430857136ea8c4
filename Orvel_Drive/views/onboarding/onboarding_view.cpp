/*
 * Runs the onboarding window's content. A QStackedLayout holds the welcome and waiting screens
 * from the start, and the enable screen once it is first needed. refresh runs on every model
 * changed signal: it advances the step, recomputes the presentation and switches screens with a
 * 200 ms fade. screen_ remembers what is shown, so the fade runs only on a real change, while the
 * welcome error is refreshed every time. Button clicks call straight into the model, and keys and
 * background drags are handled on the view itself.
 */
#include "Orvel_Drive/views/onboarding/onboarding_view.h"

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPointer>
#include <QPropertyAnimation>
#include <QStackedLayout>
#include <QTimer>
#include <QWindow>

#include "Orvel_Drive/views/components/primary_button.h"
#include "Orvel_Drive/views/components/quiet_button.h"
#include "Orvel_Drive/views/components/ui_text.h"
#include "Orvel_Drive/views/onboarding/enable_screen.h"
#include "Orvel_Drive/views/onboarding/waiting_screen.h"
#include "Orvel_Drive/views/onboarding/welcome_screen.h"

namespace orvel::app {
namespace {

constexpr int fadeMilliseconds = 200;

// Fades `screen` in. The effect is removed at the end, since an opacity
// effect makes every later paint of the screen go through an extra buffer;
// unless a newer fade of the same screen has replaced it already.
void fadeIn(QWidget* screen) {
    auto* effect = new QGraphicsOpacityEffect;
    effect->setOpacity(0);
    screen->setGraphicsEffect(effect);
    // Parented to the screen so the animation goes with it; DeleteWhenStopped frees it once the
    // fade ends.
    auto* fade = new QPropertyAnimation(effect, "opacity", screen);
    fade->setDuration(fadeMilliseconds);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    // Installing a newer effect on the screen deletes this one, which nulls the QPointer. The
    // comparison also leaves alone a screen whose current effect is some other one.
    QObject::connect(fade, &QPropertyAnimation::finished, screen, [screen, effect = QPointer(effect)] {
        if (effect && screen->graphicsEffect() == effect) screen->setGraphicsEffect(nullptr);
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace

OnboardingView::OnboardingView(AppModelInterface& model, std::function<void()> finish, QWidget* parent)
    : QWidget(parent), model_(model), finish_(std::move(finish)), lastPhase_(model.phase()),
      screens_(new QStackedLayout(this)), welcome_(new WelcomeScreen(this)), waiting_(new WaitingScreen(this)) {
    setObjectName("onboardingView");
    setFixedSize(600, 470);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    screens_->addWidget(welcome_);
    screens_->addWidget(waiting_);

    connect(welcome_->signInButton(), &QAbstractButton::clicked, this, [this] { model_.signIn(); });
    connect(waiting_->reopenButton(), &QAbstractButton::clicked, this, [this] { model_.reopenSignInPage(); });
    connect(waiting_->cancelButton(), &QAbstractButton::clicked, this, [this] { model_.cancelSignIn(); });
    connect(&model_, &AppModelInterface::changed, this, &OnboardingView::refresh);

    // The first screen is set directly rather than through present, so there is no fade. Because
    // step_ is still welcome here, the result can only be the welcome or the waiting screen.
    const OnboardingPresentation presentation = onboardingPresentation(step_, lastPhase_, model_.signInError());
    welcome_->setError(presentation.error);
    screen_ = presentation.screen;
    screens_->setCurrentWidget(screen_ == OnboardingScreen::waiting ? static_cast<QWidget*>(waiting_) : welcome_);
}

void OnboardingView::refresh() {
    const Phase phase = model_.phase();
    step_ = stepAfterPhaseChange(step_, lastPhase_, phase);
    lastPhase_ = phase;
    const OnboardingPresentation presentation = onboardingPresentation(step_, phase, model_.signInError());
    welcome_->setError(presentation.error);
    // The error is set even when the screen stays the same, for example after a second failed
    // sign-in while on welcome.
    if (presentation.screen != screen_) present(presentation.screen);
}

void OnboardingView::present(OnboardingScreen screen) {
    screen_ = screen;
    QWidget* target = welcome_;
    if (screen == OnboardingScreen::waiting) target = waiting_;
    if (screen == OnboardingScreen::enable) {
        // The enable screen is built once, on first use, so its localized instructions are read at
        // that moment.
        if (!enable_) {
            std::vector<QString> steps;
            for (std::string_view key : enableStepKeys()) steps.push_back(localizedText(key));
            enable_ = new EnableScreen(steps, this);
            connect(enable_->openSettingsButton(), &QAbstractButton::clicked, this,
                    [this] { model_.openExtensionSettings(); });
            connect(enable_->doneButton(), &QAbstractButton::clicked, this, &OnboardingView::done);
            screens_->addWidget(enable_);
        }
        target = enable_;
    }
    screens_->setCurrentWidget(target);
    // No fade while the view is hidden; the switch itself still happens.
    if (isVisible()) fadeIn(target);
}

void OnboardingView::done() {
    // The drive opens after the window has closed, on a later turn of the
    // event loop; its failures are the model's to absorb.
    AppModelInterface* model = &model_;
    // The model pointer is captured instead of this, since finish_ may lead to the view being
    // deleted. With the model as the timer's context, the call is dropped if the model is gone
    // first.
    QTimer::singleShot(0, model, [model] { model->openInFinder(); });
    if (finish_) finish_();
}

void OnboardingView::keyPressEvent(QKeyEvent* event) {
    const bool confirm = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad's Enter comes with the keypad modifier.
    if (confirm && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (screen_ == OnboardingScreen::welcome) {
            welcome_->signInButton()->click();
            return;
        }
        if (screen_ == OnboardingScreen::enable) {
            // enable_ is not null here, because present creates it before screen_ can become
            // enable.
            enable_->doneButton()->click();
            return;
        }
    }
    // Escape on the welcome or enable screen falls through to QWidget's default handling.
    if (event->key() == Qt::Key_Escape && screen_ == OnboardingScreen::waiting) {
        waiting_->cancelButton()->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OnboardingView::mousePressEvent(QMouseEvent* event) {
    // The window moves when dragged by its background, as it has no title to hold.
    if (event->button() == Qt::LeftButton && isWindow() && windowHandle()) {
        // Hands the drag to the window system and keeps the press from going further.
        windowHandle()->startSystemMove();
        return;
    }
    QWidget::mousePressEvent(event);
}

}  // namespace orvel::app
