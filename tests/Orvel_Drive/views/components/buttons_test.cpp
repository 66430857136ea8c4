/*
 * Checks the styled Qt buttons. PrimaryButton and QuietButton keep their label while showing text
 * with doubled ampersands, so no mnemonic shortcut forms; they darken when pressed and pad their
 * size hint around the label. IconButton draws a circle whose opacity follows hover and press, and
 * it accepts clicks only inside that circle. SwitchButton toggles on a click or Space and ignores
 * clicks while disabled. Enter, leave, click and key events come from the shared widget_events
 * helpers.
 */
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Orvel_Drive/views/components/icon_button.h"
#include "Orvel_Drive/views/components/primary_button.h"
#include "Orvel_Drive/views/components/quiet_button.h"
#include "Orvel_Drive/views/components/switch_button.h"
#include "Orvel_Drive/views/components/ui_font.h"
#include "tests/Orvel_Drive/views/components/widget_events.h"

namespace orvel::app {
namespace {

using testing::sendClick;
using testing::sendEnter;
using testing::sendKey;
using testing::sendLeave;

TEST(StyledButtons, AmpersandsInLabelsAreShownNotTakenAsMnemonics) {
    // Covers both styles, including the QuietButton that also takes a "folder" argument, so every
    // constructor escapes the same way.
    const std::function<std::unique_ptr<StyledButton>(const QString&)> makers[] = {
        [](const QString& label) { return std::make_unique<PrimaryButton>(label); },
        [](const QString& label) { return std::make_unique<QuietButton>(label); },
        [](const QString& label) { return std::make_unique<QuietButton>(label, "folder"); },
    };
    for (const auto& make : makers) {
        const auto button = make("R&D && Sales &");
        EXPECT_EQ(button->label(), "R&D && Sales &");
        // Every ampersand is doubled, so "R&D && Sales &" becomes "R&&D &&&& Sales &&" and shows
        // each ampersand literally.
        EXPECT_EQ(button->text(), "R&&D &&&& Sales &&");
        // An empty shortcut confirms that no Alt-letter mnemonic was registered from the label.
        EXPECT_TRUE(button->shortcut().isEmpty());
    }
}

TEST(StyledButtons, PressedButtonsDarkenTheirBackground) {
    PrimaryButton primary("Sign in");
    QuietButton quiet("Resume");
    EXPECT_DOUBLE_EQ(primary.backgroundOpacity(), 1.0);
    // Pressing takes the primary button from 1.0 to 0.8 and doubles the quiet one from 0.07 to
    // 0.14.
    EXPECT_DOUBLE_EQ(quiet.backgroundOpacity(), 0.07);
    primary.setDown(true);
    quiet.setDown(true);
    EXPECT_DOUBLE_EQ(primary.backgroundOpacity(), 0.8);
    EXPECT_DOUBLE_EQ(quiet.backgroundOpacity(), 0.14);
}

// The label's own size: whole pixels that hold every fraction of the text.
QSize labelSize(const QString& text, const QFont& font) {
    const QFontMetricsF metrics(font);
    // Rounds the fractional width up and adds one pixel: an advance of 40.3 gives 41 + 1 = 42. The
    // height comes from the integer metrics.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text))) + 1, QFontMetrics(font).height()};
}

TEST(StyledButtons, PaddingSurroundsTheLabel) {
    // The padding is 18 px on each side and 8 px above and below for the primary button, and 10 px
    // and 6 px for the quiet one.
    EXPECT_EQ(PrimaryButton("Sign in").sizeHint(), labelSize("Sign in", uiFont(13, QFont::DemiBold)) + QSize(36, 16));
    QuietButton quiet("Resume");
    quiet.setFont(uiFont(12, QFont::Medium));
    EXPECT_EQ(quiet.sizeHint(), labelSize("Resume", quiet.font()) + QSize(20, 12));
}

TEST(IconButton, HoverAndPressShowTheCircleWithPressWinning) {
    IconButton button("xmark");
    EXPECT_EQ(button.property("symbol").toString(), "xmark");
    EXPECT_EQ(button.size(), QSize(26, 26));
    EXPECT_FALSE(button.isHovered());
    EXPECT_DOUBLE_EQ(button.backgroundOpacity(), 0.0);

    sendEnter(button);
    EXPECT_TRUE(button.isHovered());
    EXPECT_DOUBLE_EQ(button.backgroundOpacity(), 0.08);
    button.setDown(true);
    EXPECT_DOUBLE_EQ(button.backgroundOpacity(), 0.14);
    sendLeave(button);
    EXPECT_FALSE(button.isHovered());
    // Press wins: leaving while still down keeps the pressed 0.14 rather than falling to the idle
    // 0.
    EXPECT_DOUBLE_EQ(button.backgroundOpacity(), 0.14);
    button.setDown(false);
    EXPECT_DOUBLE_EQ(button.backgroundOpacity(), 0.0);
}

// The window is shown so that hide and show really change visibility; the button must not keep a
// stale hover afterwards.
TEST(IconButton, HidingForgetsTheHover) {
    QWidget window;
    auto* button = new IconButton("magnifyingglass", &window);
    window.show();
    sendEnter(*button);
    ASSERT_TRUE(button->isHovered());
    button->hide();
    button->show();
    EXPECT_FALSE(button->isHovered());
}

TEST(IconButton, OnlyTheCircleTakesClicks) {
    IconButton button("xmark");
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
    // The point (1, 1) is in the corner of the 26 × 26 square, outside the circle, so no click is
    // emitted.
    sendClick(button, QPointF(1, 1));
    EXPECT_EQ(clicks, 0);
    sendClick(button);
    EXPECT_EQ(clicks, 1);
}

TEST(SwitchButton, ClickAndSpaceToggleIt) {
    SwitchButton toggle;
    std::vector<bool> toggled;
    QObject::connect(&toggle, &QAbstractButton::toggled, [&toggled](bool on) { toggled.push_back(on); });
    EXPECT_FALSE(toggle.isChecked());
    sendClick(toggle);
    EXPECT_TRUE(toggle.isChecked());
    sendKey(toggle, Qt::Key_Space);
    EXPECT_FALSE(toggle.isChecked());
    EXPECT_EQ(toggled, (std::vector<bool>{true, false}));
    // A disabled switch must ignore the click and keep its off state.
    toggle.setEnabled(false);
    sendClick(toggle);
    EXPECT_FALSE(toggle.isChecked());
}

}  // namespace
}  // namespace orvel::app
