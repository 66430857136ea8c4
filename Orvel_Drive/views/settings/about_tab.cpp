/*
 * Builds the settings window's about tab as one centred column: the logo, the product name, a
 * version line from the bundle, a wrapped tagline and a row of two links. Stretches above and
 * below keep the column vertically centred, and each link runs its callback only when that
 * callback is set.
 */
#include "Orvel_Drive/views/settings/about_tab.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Orvel_Drive/views/components/link_button.h"
#include "Orvel_Drive/views/components/logo.h"
#include "Orvel_Drive/views/components/palette.h"
#include "Orvel_Drive/views/components/plain_label.h"
#include "Orvel_Drive/views/components/ui_font.h"
#include "Orvel_Drive/views/components/ui_text.h"
#include "Orvel_Drive/views/settings/settings_texts.h"

namespace orvel::app {

AboutTab::AboutTab(const Bundle& bundle, std::function<void()> openMakerSite, std::function<void()> openDrive,
                   QWidget* parent)
    : QWidget(parent) {
    setObjectName("aboutTab");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    column->addStretch(1);

    auto* logo = new Logo(76, this);
    logo->setObjectName("aboutLogo");
    column->addWidget(logo, 0, Qt::AlignHCenter);

    // The product name is a key of its own so a translation may spell it.
    auto* name = new PlainLabel(localizedText("Orvel Drive"), uiFont(20, QFont::DemiBold), this);
    name->setObjectName("productName");
    column->addWidget(name, 0, Qt::AlignHCenter);

    auto* version = new PlainLabel(settings::versionLine(bundle), uiFont(12), this);
    version->setObjectName("versionLine");
    version->setTextColor(Palette::secondary(palette()));
    column->addWidget(version, 0, Qt::AlignHCenter);

    auto* tagline = new PlainLabel(localizedText("about.tagline"), uiFont(12.5), this);
    tagline->setObjectName("tagline");
    tagline->setTextColor(Palette::secondary(palette()));
    tagline->setAlignment(Qt::AlignHCenter);
    tagline->setWordWrap(true);
    // A wrapping label asks for little width; give it its one-line width, at most 360.
    tagline->setFixedWidth(std::min(360, tagline->fontMetrics().horizontalAdvance(tagline->text()) + 2));
    // Centred by stretches, not by alignment: an aligned item loses its height for width.
    auto* taglineRow = new QHBoxLayout();
    // With stretches on both sides the label sits centred at its fixed width. For example, a
    // tagline 250 pixels wide gets 252, while one 500 pixels wide is held to 360 and wraps onto
    // more lines.
    taglineRow->addStretch(1);
    taglineRow->addWidget(tagline);
    taglineRow->addStretch(1);
    column->addLayout(taglineRow);

    auto* links = new QHBoxLayout();
    links->setContentsMargins(0, 4, 0, 0);
    links->setSpacing(16);
    // Stretches at both ends centre the two links as a pair.
    links->addStretch(1);
    // The maker link shows the fixed makerLabel text, not a localized one.
    auto* maker = new LinkButton(makerLabel, this);
    maker->setObjectName("makerLink");
    // openMakerSite is moved into the lambda, and an empty function makes the click do nothing.
    connect(maker, &LinkButton::clicked, this, [open = std::move(openMakerSite)] {
        if (open) open();
    });
    links->addWidget(maker, 0, Qt::AlignVCenter);
    auto* web = new LinkButton(localizedText("footer.web"), this);
    web->setObjectName("webLink");
    // openDrive works the same way: it is moved in and checked before each call.
    connect(web, &LinkButton::clicked, this, [open = std::move(openDrive)] {
        if (open) open();
    });
    links->addWidget(web, 0, Qt::AlignVCenter);
    links->addStretch(1);
    column->addLayout(links);
    column->addStretch(1);
}

}  // namespace orvel::app
