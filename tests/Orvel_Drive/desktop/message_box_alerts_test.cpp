/*
 * Tests that MessageBoxAlerts::confirm asks its question in a modal QMessageBox, parented to the
 * window it is given, and returns true only when the confirming button is chosen. The helper
 * `answer` queues a zero-delay timer and then calls confirm, expecting the timer to fire while the
 * question is open, so it can act on the active modal box and check that the box then closed.
 */
#include "Orvel_Drive/desktop/message_box_alerts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>

namespace orvel::app {
namespace {

// The & in the confirming button must show as a plain character and mark no keyboard shortcut.
const Confirmation signOut{
    .title = "Sign out of Orvel Drive?",
    .message = "Files that are not synced yet stay on this computer.",
    .confirmButton = "Sign out & forget",
    .cancelButton = "Cancel",
};

// Button text keeps a literal ampersand escaped as "&&", so it is collapsed before comparing:
// "Sign out && forget" matches "Sign out & forget". Returns null when no button matches, or when
// the match is not a QPushButton.
QPushButton* buttonTitled(QMessageBox& box, const QString& shown) {
    for (QAbstractButton* button : box.buttons()) {
        if (button->text().replace(QStringLiteral("&&"), QStringLiteral("&")) == shown) {
            return qobject_cast<QPushButton*>(button);
        }
    }
    return nullptr;
}

// Answers the next question as soon as it is shown, with what `answer`
// does to the box.
bool answer(MessageBoxAlerts& alerts, std::function<void(QMessageBox&)> act) {
    bool seen = false;
    // The lambda holds `seen` and `act` by reference; it is expected to run inside the loop
    // confirm keeps while the question is open, before answer returns.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            ADD_FAILURE() << "no question shown";
            return;
        }
        seen = true;
        act(*box);
        // A box that `act` left open is rejected, so confirm still returns and the test goes on.
        if (box->isVisible()) {
            ADD_FAILURE() << "the question is still open";
            box->reject();
        }
    });
    bool confirmed = alerts.confirm(signOut);
    EXPECT_TRUE(seen);
    return confirmed;
}

TEST(MessageBoxAlerts, ShowsTheQuestionWithTheConfirmingButtonAsDefault) {
    QWidget window;
    window.show();
    MessageBoxAlerts alerts([&] { return &window; });
    bool confirmed = answer(alerts, [&](QMessageBox& box) {
        EXPECT_EQ(box.parentWidget(), &window);
        EXPECT_EQ(box.text().toStdString(), signOut.title);
        EXPECT_EQ(box.informativeText().toStdString(), signOut.message);
        QPushButton* confirm = buttonTitled(box, QStringLiteral("Sign out & forget"));
        ASSERT_NE(confirm, nullptr);
        // QKeySequence::mnemonic is empty when no single & in the text marks a shortcut key.
        EXPECT_TRUE(QKeySequence::mnemonic(confirm->text()).isEmpty()) << "a & became a shortcut";
        EXPECT_EQ(box.defaultButton(), confirm);
        EXPECT_EQ(box.escapeButton(), buttonTitled(box, QStringLiteral("Cancel")));
        confirm->click();
    });
    EXPECT_TRUE(confirmed);
}

TEST(MessageBoxAlerts, EveryOtherAnswerCancels) {
    struct Case {
        std::string name;
        std::function<void(QMessageBox&)> act;
    };
    // Every way of closing the question other than the confirming button; each one must make
    // confirm return false.
    const Case cases[] = {
        {"cancel button", [](QMessageBox& box) { buttonTitled(box, QStringLiteral("Cancel"))->click(); }},
        {"escape key",
         [](QMessageBox& box) {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&box, &escape);
         }},
        {"window closed", [](QMessageBox& box) { box.close(); }},
    };
    // One MessageBoxAlerts serves all cases, and each call to answer shows a new question.
    MessageBoxAlerts alerts;  // no window: the question stands alone
    for (const Case& example : cases) {
        EXPECT_FALSE(answer(alerts, example.act)) << example.name;
    }
}

}  // namespace
}  // namespace orvel::app
