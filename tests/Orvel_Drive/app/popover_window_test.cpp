#include "Orvel_Drive/app/popover_window.h"

#include <QApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include "tests/Orvel_Drive/desktop/event_wait.h"

namespace orvel::app {
namespace {

// The popover's content grows when the account signs in (the sign-in panel
// is short, the signed-in one tall): the window must stay on the screen.
TEST(PopoverWindowTest, StaysOnTheScreenAsItsContentGrows) {
    for (const PopoverWindow::Mode mode : {PopoverWindow::Mode::window, PopoverWindow::Mode::popover}) {
        SCOPED_TRACE(mode == PopoverWindow::Mode::window ? "window" : "popover");
        PopoverWindow window(mode);
        auto* content = new QWidget;
        content->setFixedSize(368, 200);
        window.setContent(content);
        const QRect screen = window.screen()->availableGeometry();
        ASSERT_GT(screen.height(), 400);
        ASSERT_TRUE(window.present(QPoint(screen.left() + 20, screen.bottom() - 260)));
        ASSERT_TRUE(orvel::test::runEventsUntil([&] { return window.height() == 200; }));

        content->setFixedSize(368, 400);
        ASSERT_TRUE(orvel::test::runEventsUntil([&] { return window.height() == 400; }));
        QApplication::processEvents();
        EXPECT_TRUE(screen.contains(window.frameGeometry())) << "at y " << window.frameGeometry().top();
        EXPECT_EQ(window.frameGeometry().left(), screen.left() + 20) << "only moved as far as needed";
        EXPECT_EQ(window.frameGeometry().bottom(), screen.bottom());

        // Taller than the screen: its top stays visible.
        content->setFixedSize(368, screen.height() + 100);
        ASSERT_TRUE(orvel::test::runEventsUntil([&] { return window.height() == screen.height() + 100; }));
        QApplication::processEvents();
        EXPECT_EQ(window.frameGeometry().top(), screen.top());
    }
}

}  // namespace
}  // namespace orvel::app
