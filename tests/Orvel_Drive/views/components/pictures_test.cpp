/*
 * Checks the small drawn widgets (meter, avatar, logo and spinner) by their state and by pixels
 * sampled from a render onto a transparent image. Every picture test uses the same rendered
 * helper, so a pixel with zero alpha means the widget painted nothing there. The artwork test also
 * writes its render to the file named by ORVEL_LOGO_PNG when that variable is set. A further test
 * checks the size of the PNG shipped in resources.
 */
#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>
#include <QImage>

#include "Orvel_Drive/views/components/avatar.h"
#include "Orvel_Drive/views/components/hex_color.h"
#include "Orvel_Drive/views/components/logo.h"
#include "Orvel_Drive/views/components/logo_artwork.h"
#include "Orvel_Drive/views/components/meter.h"
#include "Orvel_Drive/views/components/palette.h"
#include "Orvel_Drive/views/components/spinner.h"
#include "core/recents/initials.h"
#include "platform/localization.h"
#include "platform/text_format.h"
#include "tests/Orvel_Drive/views/components/shipped_resources.h"

namespace orvel::app {
namespace {

// The widget as drawn on a transparent background, without a window's.
QImage rendered(QWidget& widget) {
    // ARGB32 keeps alpha, so unpainted pixels read back as transparent rather than as some
    // background colour.
    QImage image(widget.size(), QImage::Format_ARGB32);
    // A new QImage's pixels are uninitialised; filling makes every untouched pixel reliably alpha
    // 0.
    image.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground leaves the widget's own background unpainted, so
    // only what its paint code draws appears.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST(Meter, FillFollowsTheWidthAndOddFractionsStayInside) {
    // A fraction of 1.5 is above one: the fill is expected to stop at the full width of 300 while
    // the reading still says 150%.
    Meter meter(1.5, Palette::error(), 5);
    meter.resize(300, 5);
    EXPECT_EQ(meter.height(), 5);
    EXPECT_DOUBLE_EQ(meter.fillWidth(), 300);
    // The expected text is built from the localized "%lld%" format, so the check holds in whatever
    // language the process runs.
    EXPECT_EQ(meter.accessibilityValue(), QString::fromStdString(formatText(localized("%lld%"), {150})));

    // NaN reads as 0%, yet the fill keeps 5 pixels, the same as the meter's height.
    meter.setFraction(std::nan(""));
    EXPECT_DOUBLE_EQ(meter.fillWidth(), 5);
    EXPECT_EQ(meter.accessibilityValue(), QString::fromStdString(formatText(localized("%lld%"), {0})));

    meter.setFraction(0.5);
    meter.setTint(Palette::accent());
    // With half of 300, x = 100 lies inside the fill and x = 200 beyond it; the second point only
    // has to differ from the tint.
    const QImage image = rendered(meter);
    EXPECT_EQ(image.pixelColor(100, 2).rgb(), Palette::accent().rgb());
    EXPECT_NE(image.pixelColor(200, 2).rgb(), Palette::accent().rgb());
}

TEST(Avatar, InitialsAndColourOfTheEMailOrOfNone) {
    Avatar avatar(std::string("anna.petrova@example.com"), 32);
    EXPECT_EQ(avatar.initials(), "AP");
    EXPECT_EQ(avatar.size(), QSize(32, 32));
    // With no email, initials and colour must equal what Initials gives for nullopt, the colour
    // parsed through parseHexColor.
    avatar.setEmail(std::nullopt);
    EXPECT_EQ(avatar.initials(), QString::fromStdString(Initials::of(std::nullopt)));
    EXPECT_EQ(avatar.color(), parseHexColor(Initials::colorHex(std::nullopt)));
}

TEST(Logo, WithoutAnImageShowsTheAccentSquareWithRoundCorners) {
    // An empty QImage means no artwork: at 56 pixels the centre (28, 28) is accent and the corner
    // (0, 0) is cut away by the rounding.
    Logo logo(56, QImage());
    EXPECT_FALSE(logo.showsImage());
    const QImage image = rendered(logo);
    EXPECT_EQ(image.pixelColor(28, 28).rgb(), Palette::accent().rgb());
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
}

// Renders the logo at 256 × 256; with ORVEL_LOGO_PNG set it also writes the
// picture there (that is how resources/orvel-256.png is made).
TEST(Logo, ArtworkRendersAt256) {
    Logo logo(256, logoArtwork(256));
    EXPECT_TRUE(logo.showsImage());
    const QImage image = rendered(logo);
    EXPECT_EQ(image.size(), QSize(256, 256));
    EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0);
    EXPECT_EQ(image.pixelColor(128, 200 - 10).rgb(), QColor(Qt::white).rgb());  // the ring
    EXPECT_EQ(image.pixelColor(128, 134).alpha(), 255);                         // its middle is not cut out
    // Writes only when the variable is set and not empty; a failed save fails the test.
    if (const char* output = std::getenv("ORVEL_LOGO_PNG"); output && *output) {
        ASSERT_TRUE(image.save(QString::fromLocal8Bit(output), "PNG"));
    }
}

TEST(Logo, TheBundledImageIsTheSquareLogo) {
    // The path is taken from the source tree, so this checks the file that is actually bundled; a
    // null image means it couldn't be loaded.
    const QImage shipped(QString::fromStdString((testing::shippedResourcesFolder() / "orvel-256.png").string()));
    ASSERT_FALSE(shipped.isNull());
    EXPECT_EQ(shipped.size(), QSize(256, 256));
}

TEST(Spinner, TurnsOnlyWhileShown) {
    QWidget window;
    // The spinner is a child of the window, so it counts as shown only once the window is; hiding
    // the spinner alone must stop it. The window deletes it.
    auto* spinner = new Spinner(16, &window);
    EXPECT_FALSE(spinner->isSpinning());
    window.show();
    EXPECT_TRUE(spinner->isSpinning());
    spinner->hide();
    EXPECT_FALSE(spinner->isSpinning());
}

}  // namespace
}  // namespace orvel::app
