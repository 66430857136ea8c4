/*
 * Builds the illustration as a pane of child widgets: a title bar with three dots and a centred
 * title, a divider, and a list of two rows with an inset divider between them. The widget itself
 * paints only what lies behind them: a soft shadow, the pane's fill and its hairline border, all
 * inset by shadowMargin from its edges. The layout's margins equal shadowMargin, so the children
 * sit exactly on the painted pane. The fixed width is the pane plus that margin on each side.
 */
#include "Orvel_Drive/views/onboarding/extension_illustration.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Orvel_Drive/views/components/hex_color.h"
#include "Orvel_Drive/views/components/logo.h"
#include "Orvel_Drive/views/components/palette.h"
#include "Orvel_Drive/views/components/plain_label.h"
#include "Orvel_Drive/views/components/symbol_image.h"
#include "Orvel_Drive/views/components/ui_font.h"
#include "Orvel_Drive/views/components/ui_text.h"
#include "Orvel_Drive/views/onboarding/illustration_row.h"

namespace orvel::app {
namespace {

// With shadowMargin 12, the widget is 360 + 2 × 12 = 384 pixels wide.
constexpr int paneWidth = 360;
constexpr double paneRadius = 12;

// The three window buttons of the pictured title bar.
class WindowButtons : public QWidget {
public:
    // Three 9-pixel dots placed 15 apart: 2 × 15 + 9 = 39 wide.
    explicit WindowButtons(QWidget* parent) : QWidget(parent) { setFixedSize(39, 9); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const char* const colours[] = {"#FF5F57", "#FEBC2E", "#28C840"};
        for (int index = 0; index < 3; ++index) {
            painter.setBrush(parseHexColor(colours[index]));
            painter.drawEllipse(QRectF(index * 15, 0, 9, 9));
        }
    }
};

// A hairline across the pane.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    // A one-pixel line in the palette's border colour, as wide as its layout makes it.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Palette::border(palette())); }
};

// The bar has 10-pixel side margins and 8-pixel top and bottom margins. The title's secondary
// colour comes from the bar's palette.
QWidget* titleBar(QWidget* parent) {
    auto* bar = new QWidget(parent);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(6);
    layout->addWidget(new WindowButtons(bar));
    layout->addStretch(1);
    auto* title = new PlainLabel(localizedText("onboarding.illustration.pane"), uiFont(11, QFont::DemiBold), bar);
    title->setObjectName("illustrationTitle");
    title->setTextColor(Palette::secondary(bar->palette()));
    layout->addWidget(title);
    layout->addStretch(1);
    // As wide as the buttons, so the title stays in the middle.
    layout->addSpacing(39);
    return bar;
}

}  // namespace

// Both rows are made in the initialiser list; the layouts below place them inside the list widget,
// first above the divider, second below it.
ExtensionIllustration::ExtensionIllustration(QWidget* parent)
    : QWidget(parent), first_(new IllustrationRow(new SymbolImage("folder.fill", 18, parseHexColor("#3D8BFF")),
                                                  localizedText("onboarding.illustration.home"), false, true)),
      second_(new IllustrationRow(new Logo(18), QStringLiteral("Orvel Drive"), true, true)) {
    setObjectName("extensionIllustration");
    setAccessibleName(localizedText("onboarding.enable.title"));
    setFixedWidth(paneWidth + 2 * shadowMargin);
    first_->setObjectName("illustrationFirstRow");
    second_->setObjectName("illustrationSecondRow");

    auto* list = new QWidget(this);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(6, 6, 6, 6);
    rows->setSpacing(0);
    rows->addWidget(first_);
    auto* rowDivider = new QHBoxLayout;
    // The divider between the rows starts 40 pixels in from the list's left content edge.
    rowDivider->setContentsMargins(40, 0, 0, 0);
    rowDivider->addWidget(new Divider(list));
    rows->addLayout(rowDivider);
    rows->addWidget(second_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(shadowMargin, shadowMargin, shadowMargin, shadowMargin);
    layout->setSpacing(0);
    layout->addWidget(titleBar(this));
    layout->addWidget(new Divider(this));
    layout->addWidget(list);
}

void ExtensionIllustration::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pane: the widget's rect inset by shadowMargin on every side, the same area the layout
    // gives the children.
    const QRectF pane = QRectF(rect()).adjusted(shadowMargin, shadowMargin, -shadowMargin, -shadowMargin);

    // A soft shadow 4 pixels down: rings of falling opacity around the pane.
    constexpr int shadowSteps = 10;
    // Ten rounded rectangles, from 10 pixels outside the pane down to 1, each filled black at
    // alpha 3 of 255. They stack, so a point just outside the pane is covered ten times, about 28
    // of 255, while one 10 pixels out is covered once, and the shadow fades outward. Growing the
    // radius with each ring keeps it parallel to the pane's rounded edge.
    for (int step = shadowSteps; step >= 1; --step) {
        QPainterPath ring;
        const double grow = step;
        ring.addRoundedRect(pane.translated(0, 4).adjusted(-grow, -grow, grow, grow), paneRadius + grow,
                            paneRadius + grow);
        painter.fillPath(ring, QColor(0, 0, 0, 3));
    }

    QPainterPath shape;
    shape.addRoundedRect(pane, paneRadius, paneRadius);
    // The window colour covers the middle of the shadow rings, so only the shadow's edge shows.
    painter.fillPath(shape, palette().color(QPalette::Window));
    // The hairline on the pixel grid, so it stays one pixel sharp.
    QPainterPath outline;
    // A 1-pixel pen is split evenly either side of the path, so this half-pixel inset also keeps
    // the whole line inside the pane.
    outline.addRoundedRect(pane.adjusted(0.5, 0.5, -0.5, -0.5), paneRadius, paneRadius);
    painter.setPen(QPen(Palette::border(palette()), 1));
    painter.drawPath(outline);
}

}  // namespace orvel::app
