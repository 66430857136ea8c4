#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Orvel_Drive/views/popover/popover_view.h"
#include "platform/localization.h"
#include "tests/Orvel_Drive/views/screen_states.h"
#include "tests/support/child_process.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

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
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    for (const char* language : {"ru", "az", "en"}) {
        SCOPED_TRACE(language);
        // Preferences of its own: a language stored there would win.
        orvel::test::TempFolder preferences;
        orvel::test::ScopedEnvironment environment;
        environment.set("LANGUAGE", language);
        environment.set("XDG_CONFIG_HOME", preferences.path().string());
        const orvel::test::ProcessResult run =
            orvel::test::runProcess(self, {"--gtest_filter=PopoverWidthTest.NoWidgetPassesTheRightEdgeInThisLanguage"});
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_NE(run.out.find("[  PASSED  ] 1 test"), std::string::npos) << run.out;
    }
}

}  // namespace
}  // namespace orvel::app
