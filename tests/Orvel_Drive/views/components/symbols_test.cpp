#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>

#include "Orvel_Drive/views/components/file_tile.h"
#include "Orvel_Drive/views/components/symbol.h"
#include "Orvel_Drive/views/components/symbol_image.h"

namespace orvel::app {
namespace {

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
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawSymbolGlyph(painter, image.rect(), symbol, Qt::black);
    return image;
}

// Without an icon theme every symbol still needs a picture of its own, not
// the dot that stands for an unknown name.
TEST(Symbols, EverySymbolOfTheViewsHasItsOwnGlyph) {
    const QImage unknown = glyph("no.such.symbol");
    for (const char* symbol : viewSymbols) {
        EXPECT_NE(glyph(symbol), unknown) << symbol;
    }
}

TEST(Symbols, PixmapsAreTintedInOneColour) {
    const QColor tint(0x2C, 0x5C, 0xFF);
    for (const char* symbol : {"checkmark", "folder", "no.such.symbol"}) {
        SCOPED_TRACE(symbol);
        const QImage image = symbolPixmap(symbol, 20, tint, 2).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(image.size(), QSize(40, 40));
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.alpha() < 200) continue;
                ++opaque;
                EXPECT_NEAR(pixel.red(), tint.red(), 3);
                EXPECT_NEAR(pixel.blue(), tint.blue(), 3);
            }
        }
        EXPECT_GT(opaque, 0);
    }
}

TEST(Symbols, FreedesktopNamesForTheStatusSymbols) {
    EXPECT_EQ(freedesktopIconNames("checkmark").value(1), "object-select");
    EXPECT_EQ(freedesktopIconNames("pause.fill").value(1), "media-playback-pause");
    EXPECT_EQ(freedesktopIconNames("folder").value(1), "folder");
    EXPECT_TRUE(freedesktopIconNames("no.such.symbol").isEmpty());
}

TEST(SymbolImage, ExposesItsSymbolAndTint) {
    SymbolImage image("pause.fill", 15, Qt::red);
    EXPECT_EQ(image.property("symbol").toString(), "pause.fill");
    EXPECT_EQ(image.property("tint").value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(image.size(), QSize(15, 15));
    image.setSymbol("checkmark");
    EXPECT_EQ(image.property("symbol").toString(), "checkmark");
}

struct MarkCase {
    FileCategory category;
    const char* badge;
    const char* symbol;
    double factor;
};

TEST(FileTile, BadgeOrSymbolByCategory) {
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
        EXPECT_EQ(fileTileMark(c.category, 34), (FileTileMark{c.badge, c.symbol, c.factor * 34}));
        FileTile tile(c.category, 34);
        EXPECT_EQ(tile.property("badge").toString(), c.badge);
        EXPECT_EQ(tile.property("symbol").toString(), c.symbol);
        EXPECT_EQ(tile.size(), QSize(34, 34));
    }
}

}  // namespace
}  // namespace orvel::app
