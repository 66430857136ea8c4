/*
 * Builds one welcome-screen feature as a row: a tinted tile holding the symbol on the left,
 * aligned to the top, beside a column of title and wrapped text that takes the remaining width.
 * welcomeFeatures supplies the three features' contents, each a symbol, a tint and two
 * localisation keys. Feature turns the keys into text when it is constructed.
 */
#include "Orvel_Drive/views/onboarding/feature.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Orvel_Drive/views/components/hex_color.h"
#include "Orvel_Drive/views/components/palette.h"
#include "Orvel_Drive/views/components/plain_label.h"
#include "Orvel_Drive/views/components/symbol_image.h"
#include "Orvel_Drive/views/components/ui_font.h"
#include "Orvel_Drive/views/components/ui_text.h"

namespace orvel::app {
namespace {

// A 36-pixel square; the 17-pixel symbol centred on it leaves 9.5 pixels on each side.
constexpr int tileEdge = 36;

// A rounded square washed in the feature's tint, the symbol centred on it.
class IconTile : public QWidget {
public:
    IconTile(const QString& symbol, const QColor& tint, QWidget* parent) : QWidget(parent), tint_(tint) {
        setFixedSize(tileEdge, tileEdge);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // A 15-pixel semibold symbol stands about 17 pixels tall.
        auto* image = new SymbolImage(symbol, 17, tint, this);
        image->setObjectName("featureSymbol");
        // Centred in a layout with no margins, so the symbol sits in the tile's middle.
        layout->addWidget(image, 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath tile;
        tile.addRoundedRect(QRectF(rect()), 9, 9);
        // Corner radius 9, filled with the tint through Palette::withOpacity at 0.14, so the
        // symbol in full tint sits on a pale wash of its own colour.
        painter.fillPath(tile, Palette::withOpacity(tint_, 0.14));
    }

private:
    QColor tint_;
};

}  // namespace

// The two labels are made in the initialiser list; the layouts below place them inside this
// widget.
Feature::Feature(const Content& content, QWidget* parent)
    : QWidget(parent), symbol_(content.symbol), tint_(content.tint),
      title_(new PlainLabel(localizedText(content.titleKey), uiFont(13.5, QFont::DemiBold))),
      text_(new PlainLabel(localizedText(content.textKey), uiFont(12.5))) {
    setObjectName("feature");
    title_->setObjectName("featureTitle");
    text_->setObjectName("featureText");
    text_->setWordWrap(true);
    // The text uses the secondary colour from this widget's palette at construction.
    text_->setTextColor(Palette::secondary(palette()));

    auto* words = new QVBoxLayout;
    words->setContentsMargins(0, 0, 0, 0);
    words->setSpacing(2);
    words->addWidget(title_);
    words->addWidget(text_);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(new IconTile(symbol_, tint_, this), 0, Qt::AlignTop);
    // Stretch 1 gives the words all the width beside the tile, so the text wraps at whatever
    // remains.
    layout->addLayout(words, 1);
}

// The order here is the order on screen. The keys are string literals, so the string_views in
// Content stay valid for the program's life.
std::array<Feature::Content, 3> welcomeFeatures() {
    return {{
        {"folder.fill", Palette::accent(), "onboarding.feature.finder.title", "onboarding.feature.finder.text"},
        {"icloud.and.arrow.down.fill", parseHexColor("#0B8BD9"), "onboarding.feature.demand.title",
         "onboarding.feature.demand.text"},
        {"arrow.triangle.2.circlepath", Palette::ok(), "onboarding.feature.sync.title", "onboarding.feature.sync.text"},
    }};
}

}  // namespace orvel::app
