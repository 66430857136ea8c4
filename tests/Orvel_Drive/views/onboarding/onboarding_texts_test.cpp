#include <QApplication>
#include <QLabel>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Orvel_Drive/views/onboarding/onboarding_window.h"
#include "platform/localization.h"
#include "tests/Orvel_Drive/views/in_each_language.h"
#include "tests/Orvel_Drive/views/screen_states.h"

namespace orvel::app {
namespace {

// How tall a label's text is when laid out in lines at the label's width,
// as it is drawn.
double textHeight(const QLabel& label) {
    QTextLayout layout(label.text(), label.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    double height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(label.contentsRect().width());
        height += line.height();
    }
    layout.endLayout();
    return height;
}

// The texts are read once per process: this checks the language this process
// runs in, and the test below runs it again in each language.
TEST(OnboardingTextsTest, EveryWrappedTextShowsAllItsLinesInThisLanguage) {
    const std::string language = LocalizationTable::current().language();
    for (const test::screens::State& state : test::screens::onboardingStates()) {
        SCOPED_TRACE(language + " " + state.name);
        test::FakeAppModel model;
        test::screens::signedOut(model);
        OnboardingWindow onboarding;
        onboarding.show(model);
        state.set(model);
        model.publish();
        QApplication::processEvents();
        QWidget& window = *onboarding.window();
        int checked = 0;
        for (const QLabel* label : window.findChildren<QLabel*>()) {
            if (!label->wordWrap() || !label->isVisibleTo(&window) || label->text().isEmpty()) continue;
            ++checked;
            EXPECT_GE(label->contentsRect().height(), std::floor(textHeight(*label)))
                << label->objectName().toStdString() << ": " << label->text().toStdString();
        }
        EXPECT_GT(checked, 0);
    }
}

TEST(OnboardingTextsTest, EveryWrappedTextShowsAllItsLinesInAnyLanguage) {
    test::runInEachLanguage("OnboardingTextsTest.EveryWrappedTextShowsAllItsLinesInThisLanguage");
}

}  // namespace
}  // namespace orvel::app
