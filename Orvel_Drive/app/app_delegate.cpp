#include "Orvel_Drive/app/app_delegate.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "Orvel_Drive/app/popover_placement.h"
#include "Orvel_Drive/app/status_symbol.h"
#include "Orvel_Drive/views/components/ui_text.h"
#include "Orvel_Drive/views/popover/popover_view.h"

namespace orvel::app {
namespace {

const QString applicationName = QStringLiteral("Orvel Drive");

QRect availableScreenAt(const QPoint& point) {
    QScreen* screen = QGuiApplication::screenAt(point);
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

}  // namespace

AppDelegate::AppDelegate(DelegateModel model, Components components, QObject* parent)
    : QObject(parent), model_(std::move(model)), statusItem_(std::move(components.statusItem)),
      settingsEnvironment_(std::move(components.settings)), now_(std::move(components.now)), onboarding_(this) {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::start() {
    // The application lives in the tray; its windows come and go.
    QApplication::setQuitOnLastWindowClosed(false);

    statusItemShown_ = statusItem_ && statusItem_->isAvailable();
    if (statusItemShown_) statusItem_->show(applicationName, [this] { togglePopover(); });
    makePopover(statusItemShown_ ? PopoverWindow::Mode::popover : PopoverWindow::Mode::window);

    connect(&model_.view, &AppModelInterface::changed, this,
            [this] { updateStatusIcon(model_.view.phase(), model_.view.status()); });
    updateStatusIcon(model_.view.phase(), model_.view.status());

    if (!model_.start) {
        accountKnown();
        return;
    }
    // The phase says "signed out" until the model has read the keychain.
    model_.start([self = QPointer<AppDelegate>(this)] {
        if (self) self->accountKnown();
    });
}

void AppDelegate::accountKnown() {
    // The onboarding greets a user who is not signed in; without a tray it
    // is the one window shown, not a second one with another sign-in button.
    if (model_.view.phase() == Phase::signedOut) {
        onboarding_.show(model_.view);
        return;
    }
    // Without a tray nothing else would show that the application runs.
    if (!statusItemShown_) showPopover();
}

void AppDelegate::makePopover(PopoverWindow::Mode mode) {
    popover_ = std::make_unique<PopoverWindow>(mode, now_);
    popover_->setContent(new PopoverView(model_.view, [self = QPointer<AppDelegate>(this)] {
        if (self) self->openSettings();
    }));
    connect(popover_.get(), &PopoverWindow::hidden, this, [this] {
        if (model_.setPopoverVisible) model_.setPopoverVisible(false);
    });
}

void AppDelegate::reopen() { showPopover(); }

void AppDelegate::togglePopover() {
    if (popover_ && popover_->isVisible()) {
        popover_->hide();
        return;
    }
    showPopover();
}

void AppDelegate::showPopover() {
    if (!popover_ || popover_->refusesShow()) return;
    // The refresh it triggers must see the popover as shown, before it shows.
    if (model_.setPopoverVisible) model_.setPopoverVisible(true);
    static_cast<void>(popover_->present(popoverPlace()));
}

std::optional<QPoint> AppDelegate::popoverPlace() {
    const QSize size = popover_->sizeHint().expandedTo(popover_->minimumSizeHint());
    if (popover_->mode() == PopoverWindow::Mode::window) {
        // A window is centred once and then stays where the user puts it.
        if (placedOnce_) return std::nullopt;
        placedOnce_ = true;
        const QRect screen = availableScreenAt(QCursor::pos());
        return screen.center() - QPoint(size.width() / 2, size.height() / 2);
    }
    const QRect anchor = statusItem_ ? statusItem_->geometry() : QRect();
    const QPoint cursor = QCursor::pos();
    return popoverPosition(anchor, cursor, size, availableScreenAt(anchor.isValid() ? anchor.center() : cursor));
}

void AppDelegate::openSettings() {
    if (popover_ && popover_->mode() == PopoverWindow::Mode::popover) popover_->hide();
    showSettingsWindow();
}

void AppDelegate::openSyncSettings() {
    openSettings();
    if (settingsView_) settingsView_->showTab(SettingsView::Tab::sync);
}

void AppDelegate::showSettingsWindow() {
    if (!settingsWindow_) {
        settingsWindow_ = std::make_unique<QWidget>(nullptr, Qt::Window);
        settingsWindow_->setObjectName("settingsWindow");
        settingsWindow_->setWindowTitle(localizedText("settings.window"));
        // Closing only hides it: the next open shows the same window and tab.
        settingsWindow_->setAttribute(Qt::WA_QuitOnClose, false);
        settingsWindow_->setAttribute(Qt::WA_DeleteOnClose, false);
        settingsWindow_->setFixedSize(560, 400);
        auto* layout = new QVBoxLayout(settingsWindow_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        settingsView_ = new SettingsView(model_.view, settingsEnvironment_, SettingsView::Tab::account);
        layout->addWidget(settingsView_);
        const QRect screen = availableScreenAt(QCursor::pos());
        settingsWindow_->move(screen.center() - QPoint(280, 200));
    }
    settingsWindow_->show();
    settingsWindow_->raise();
    settingsWindow_->activateWindow();
}

void AppDelegate::updateStatusIcon(Phase phase, const Status& status) {
    if (statusItem_) statusItem_->setSymbol(qText(statusSymbol(phase, status)));
}

QWidget* AppDelegate::frontWindow() const {
    if (settingsWindow_ && settingsWindow_->isVisible()) return settingsWindow_.get();
    if (popover_ && popover_->isVisible()) return popover_.get();
    return nullptr;
}

}  // namespace orvel::app
