#include "Orvel_Drive/app/popover_window.h"

#include <QEvent>
#include <QScreen>
#include <QVBoxLayout>

#include "Orvel_Drive/app/popover_placement.h"

namespace orvel::app {

PopoverWindow::PopoverWindow(Mode mode, SteadyNow now, QWidget* parent)
    : QWidget(parent, mode == Mode::popover ? Qt::Tool | Qt::FramelessWindowHint : Qt::Window), mode_(mode),
      now_(std::move(now)) {
    setObjectName("popoverWindow");
    setWindowTitle(QStringLiteral("Orvel Drive"));
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void PopoverWindow::setContent(QWidget* content) {
    delete content_;
    content_ = content;
    if (content_) layout()->addWidget(content_);
}

bool PopoverWindow::present(std::optional<QPoint> topLeft) {
    if (refusesShow()) return false;
    if (topLeft) move(*topLeft);
    show();
    raise();
    activateWindow();
    return true;
}

bool PopoverWindow::refusesShow() const {
    return mode_ == Mode::popover && !isVisible() && hiddenAt_ && now_() - *hiddenAt_ < reshowGuard;
}

bool PopoverWindow::event(QEvent* event) {
    if (mode_ == Mode::popover && event->type() == QEvent::WindowDeactivate && isVisible()) hide();
    return QWidget::event(event);
}

void PopoverWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Grown with its content (the signed-in panel is taller than the sign-in
    // one): whatever would leave the screen comes back onto it.
    if (!isVisible() || screen() == nullptr) return;
    const QRect frame = frameGeometry();
    const QPoint kept = keptOnScreen(frame, screen()->availableGeometry());
    if (kept != frame.topLeft()) move(kept);
}

void PopoverWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A minimised window is hidden too, but still the user's to bring back.
    if (isMinimized()) return;
    hiddenAt_ = now_();
    emit hidden();
}

}  // namespace orvel::app
