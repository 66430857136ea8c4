#include "Orvel_Drive/desktop/message_box_alerts.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace orvel::app {
namespace {

// Button texts are shown as given: a "&" would otherwise mark a shortcut.
QString buttonText(const std::string& text) { return QString::fromStdString(text).replace('&', QStringLiteral("&&")); }

}  // namespace

MessageBoxAlerts::MessageBoxAlerts(std::function<QWidget*()> window) : window_(std::move(window)) {}

bool MessageBoxAlerts::confirm(const Confirmation& question) {
    QPointer<QWidget> window = window_ ? window_() : nullptr;
    if (window && !window->isVisible()) window = nullptr;
    if (window) {
        window->raise();
        window->activateWindow();
    }
    QMessageBox box(window);
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(QApplication::applicationDisplayName());
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdString(question.title));
    box.setInformativeText(QString::fromStdString(question.message));
    // The text format covers the headline only; the message is plain too.
    if (auto* informative = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        informative->setTextFormat(Qt::PlainText);
    }
    QPushButton* confirmButton = box.addButton(buttonText(question.confirmButton), QMessageBox::AcceptRole);
    QPushButton* cancelButton = box.addButton(buttonText(question.cancelButton), QMessageBox::RejectRole);
    box.setDefaultButton(confirmButton);
    box.setEscapeButton(cancelButton);
    // The application lives in the tray: closing its only window must not end it.
    box.setAttribute(Qt::WA_QuitOnClose, false);
    box.show();
    box.raise();
    box.activateWindow();
    box.exec();
    return box.clickedButton() == confirmButton;
}

void MessageBoxAlerts::beep() { QApplication::beep(); }

}  // namespace orvel::app
