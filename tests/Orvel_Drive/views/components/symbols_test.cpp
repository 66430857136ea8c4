/*
 * Checks the symbol drawing used by the views: that each named symbol has its own glyph, that
 * pixmaps come out in one tint at the pixel ratio asked for, how names map to freedesktop icon
 * names, and what SymbolImage and FileTile expose as properties. A fixture builds a temporary icon
 * theme to check that only one-colour theme icons replace a drawn glyph. It changes QIcon's
 * process-wide theme name and search paths and restores them in TearDown, so later tests keep
 * their theme.
 */
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>

#include <QIcon>
#include <QImage>
#include <QPainter>

#include "Orvel_Drive/views/components/file_tile.h"
#include "Orvel_Drive/views/components/symbol.h"
#include "Orvel_Drive/views/components/symbol_image.h"
#include "tests/support/temp_folder.h"

namespace orvel::app {
namespace {

// Every symbol name the views ask for; each one's glyph is compared against the picture drawn for
// an unknown name.
const char* const viewSymbols[] = {
    "checkmark",
    "arrow.up",
    "arrow.down",
    "arrow.clockwise",
    "arrow.triangle.2.circlepath",
    "arrow.triangle.branch",
    "exclamationmark",
    "exclamationmark.triangle.fill",
    "pause.fill",
    "play.fill",
    "wifi.slash",
    "person.fill",
    "person.3.fill",
    "person.crop.circle",
    "person.crop.circle.badge.questionmark",
    "folder",
    "folder.fill",
    "globe",
    "ellipsis.circle",
    "photo.fill",
    "music.note",
    "archivebox.fill",
    "doc.fill",
    "doc.text.fill",
    "chevron.left.forwardslash.chevron.right",
    "xmark",
    "magnifyingglass",
    "clock.arrow.circlepath",
    "gearshape",
    "info.circle",
    "icloud.fill",
    "icloud.slash",
    "exclamationmark.icloud",
    "icloud.and.arrow.up",
    "icloud.and.arrow.down",
    "icloud.and.arrow.down.fill",
};

QImage glyph(const QString& symbol) {
    // 48 × 48 is large enough for two different glyphs to differ pixel by pixel.
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Draws straight through drawSymbolGlyph, without any icon theme.
    drawSymbolGlyph(painter, image.rect(), symbol, Qt::black);
    return image;
}

// Without an icon theme every symbol still needs a picture of its own, not
// the dot that stands for an unknown name.
TEST(Symbols, EverySymbolOfTheViewsHasItsOwnGlyph) {
    // The fallback picture, drawn for a name that no symbol has.
    const QImage unknown = glyph("no.such.symbol");
    for (const char* symbol : viewSymbols) {
        // QImage inequality compares pixels, so two identical drawings count as the same glyph.
        EXPECT_NE(glyph(symbol), unknown) << symbol;
    }
}

TEST(Symbols, PixmapsAreTintedInOneColour) {
    const QColor tint(0x2C, 0x5C, 0xFF);
    // The unknown name is included: its fallback picture must be tinted as well.
    for (const char* symbol : {"checkmark", "folder", "no.such.symbol"}) {
        SCOPED_TRACE(symbol);
        // 20 logical pixels at a ratio of 2 give a 40 × 40 image.
        const QImage image = symbolPixmap(symbol, 20, tint, 2).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(image.size(), QSize(40, 40));
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Only nearly opaque pixels are checked; antialiased edge pixels carry little
                // colour and convert less exactly.
                if (pixel.alpha() < 200) continue;
                ++opaque;
                // Red and blue must match the tint within 3, allowing for rounding in the format
                // conversion.
                EXPECT_NEAR(pixel.red(), tint.red(), 3);
                EXPECT_NEAR(pixel.blue(), tint.blue(), 3);
            }
        }
        // A fully transparent pixmap would pass the loop untouched, so at least one opaque pixel
        // is required.
        EXPECT_GT(opaque, 0);
    }
}

TEST(Symbols, FreedesktopNamesForTheStatusSymbols) {
    // Known names map to freedesktop names; an unknown name gives an empty string.
    EXPECT_EQ(freedesktopIconName("checkmark"), "object-select");
    EXPECT_EQ(freedesktopIconName("pause.fill"), "media-playback-pause");
    EXPECT_EQ(freedesktopIconName("folder"), "folder");
    EXPECT_TRUE(freedesktopIconName("no.such.symbol").isEmpty());
}

TEST(SymbolImage, ExposesItsSymbolAndTint) {
    // The size argument gives a square 15 × 15 widget; symbol and tint are read back as Qt
    // properties, and setSymbol must update the property.
    SymbolImage image("pause.fill", 15, Qt::red);
    EXPECT_EQ(image.property("symbol").toString(), "pause.fill");
    EXPECT_EQ(image.property("tint").value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(image.size(), QSize(15, 15));
    image.setSymbol("checkmark");
    EXPECT_EQ(image.property("symbol").toString(), "checkmark");
}

// A file category, the badge text or symbol name its tile shows, and the mark's size as a fraction
// of the tile's.
struct MarkCase {
    FileCategory category;
    const char* badge;
    const char* symbol;
    double factor;
};

TEST(FileTile, BadgeOrSymbolByCategory) {
    // Each entry has either a badge or a symbol, the other empty. PDF's three-letter badge has the
    // smaller factor 0.3, so at 34 pixels its mark is 10.2 against 14.96 for the rest.
    const MarkCase cases[] = {
        {FileCategory::pdf, "PDF", "", 0.3},
        {FileCategory::word, "W", "", 0.44},
        {FileCategory::excel, "X", "", 0.44},
        {FileCategory::powerpoint, "P", "", 0.44},
        {FileCategory::folder, "", "folder.fill", 0.44},
        {FileCategory::image, "", "photo.fill", 0.44},
        {FileCategory::video, "", "play.fill", 0.44},
        {FileCategory::audio, "", "music.note", 0.44},
        {FileCategory::archive, "", "archivebox.fill", 0.44},
        {FileCategory::text, "", "doc.text.fill", 0.44},
        {FileCategory::code, "", "chevron.left.forwardslash.chevron.right", 0.44},
        {FileCategory::other, "", "doc.fill", 0.44},
    };
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(std::string(c.category.rawValue()));
        // The whole FileTileMark is compared, its size already multiplied by the tile's 34; the
        // widget's badge and symbol properties must then agree with it.
        EXPECT_EQ(fileTileMark(c.category, 34), (FileTileMark{c.badge, c.symbol, c.factor * 34}));
        FileTile tile(c.category, 34);
        EXPECT_EQ(tile.property("badge").toString(), c.badge);
        EXPECT_EQ(tile.property("symbol").toString(), c.symbol);
        EXPECT_EQ(tile.size(), QSize(34, 34));
    }
}

}  // namespace
}  // namespace orvel::app

namespace orvel::app {
namespace {

// A theme of two icons: a one-colour symbolic checkmark, and a folder only
// in full colour, which the "-symbolic" look-up falls back to.
class IconThemeFixture : public ::testing::Test {
protected:
    // Builds the theme in the temporary folder: an index listing one fixed 24x24 directory, a
    // symbolic checkmark drawn as a dark square, and a full-colour folder.
    void SetUp() override {
        const std::filesystem::path theme = folder_ / "OrvelTestTheme";
        std::filesystem::create_directories(theme / "24x24");
        // The index file uses the freedesktop icon theme format that QIcon reads.
        std::ofstream(theme / "index.theme") << "[Icon Theme]\nName=OrvelTestTheme\nDirectories=24x24\n\n"
                                                "[24x24]\nSize=24\nType=Fixed\n";
        QImage mark(24, 24, QImage::Format_ARGB32);
        mark.fill(Qt::transparent);
        // A 16 × 16 square from (4, 4): the points (12, 12) and (6, 18) fall inside it and (1, 1)
        // outside.
        QPainter(&mark).fillRect(4, 4, 16, 16, QColor(0x2E, 0x34, 0x36));
        // The -symbolic suffix marks the checkmark as one-colour; the folder is saved without it.
        ASSERT_TRUE(mark.save(QString::fromStdString((theme / "24x24/object-select-symbolic.png").string())));
        QImage folder(24, 24, QImage::Format_ARGB32);
        folder.fill(QColor(0x3D, 0x8B, 0xFF));
        // The top six rows in a lighter colour form the tab that a one-colour silhouette would
        // lose.
        QPainter(&folder).fillRect(0, 0, 24, 6, QColor(0xA0, 0xC8, 0xFF));
        ASSERT_TRUE(folder.save(QString::fromStdString((theme / "24x24/folder.png").string())));

        // Runs before the theme state is saved, so TearDown restores whatever ensureIconTheme
        // leaves in place.
        ensureIconTheme();
        savedName_ = QIcon::themeName();
        savedPaths_ = QIcon::themeSearchPaths();
        // The temporary folder goes ahead of the saved paths, so the test theme is looked up there
        // first.
        QIcon::setThemeSearchPaths(QStringList{QString::fromStdString(folder_.path().string())} + savedPaths_);
        QIcon::setThemeName("OrvelTestTheme");
    }
    void TearDown() override {
        // Puts the process-wide theme state back for the tests that follow.
        QIcon::setThemeName(savedName_);
        QIcon::setThemeSearchPaths(savedPaths_);
    }

private:
    test::TempFolder folder_;
    QString savedName_;
    QStringList savedPaths_;
};

TEST_F(IconThemeFixture, OnlyOneColourThemeIconsStandForSymbols) {
    // The checkmark is found as object-select-symbolic; the folder has only a full-colour picture;
    // icloud.fill has no icon in this theme.
    EXPECT_TRUE(hasThemeIcon("checkmark"));
    EXPECT_FALSE(hasThemeIcon("folder"));  // its silhouette would lose the tab
    EXPECT_FALSE(hasThemeIcon("icloud.fill"));

    // The theme's square, tinted, rather than the drawn tick.
    const QImage shown = symbolPixmap("checkmark", 24, Qt::red).toImage().convertToFormat(QImage::Format_ARGB32);
    // (12, 12) and (6, 18) lie in the theme's square, red once tinted; (1, 1) lies outside it and
    // stays transparent.
    EXPECT_EQ(shown.pixelColor(12, 12), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(6, 18), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(1, 1).alpha(), 0);
}

}  // namespace
}  // namespace orvel::app
