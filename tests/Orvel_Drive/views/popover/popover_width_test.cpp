#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

#include "Orvel_Drive/views/popover/popover_view.h"
#include "platform/localization.h"
#include "tests/Orvel_Drive/views/in_each_language.h"
#include "tests/Orvel_Drive/views/screen_states.h"

namespace orvel::app {
namespace {

// Where a widget lies within the popover.
QRect placeIn(const QWidget& popover, const QWidget& widget) {
    return {widget.mapTo(&popover, QPoint(0, 0)), widget.size()};
}

// The texts are read once per process, so this checks the language this
// process runs in; the test below runs it again in each language.
TEST(PopoverWidthTest, NoWidgetPassesTheRightEdgeInThisLanguage) {
    const std::string language = LocalizationTable::current().language();
    for (const test::screens::State& state : test::screens::popoverStates()) {
        SCOPED_TRACE(language + " " + state.name);
        test::FakeAppModel model;
        state.set(model);
        PopoverView popover(model, [] {});
        popover.show();
        QApplication::processEvents();
        // And after a change, as the one-second refresh makes.
        model.publish();
        QApplication::processEvents();
        const int width = popover.width();
        EXPECT_EQ(width, 368);
        for (const QWidget* widget : popover.findChildren<QWidget*>()) {
            if (!widget->isVisibleTo(&popover) || widget->isWindow()) continue;
            const QRect place = placeIn(popover, *widget);
            EXPECT_GE(place.left(), 0) << widget->metaObject()->className() << " "
                                       << widget->objectName().toStdString();
            EXPECT_LE(place.right(), width - 1) << widget->metaObject()->className() << " "
                                                << widget->objectName().toStdString() << " ends at " << place.right();
        }
    }
}

TEST(PopoverWidthTest, NoWidgetPassesTheRightEdgeInAnyLanguage) {
    test::runInEachLanguage("PopoverWidthTest.NoWidgetPassesTheRightEdgeInThisLanguage");
}

}  // namespace
}  // namespace orvel::app
