/*
 * Builds the popover's recent-files section as one column: an uppercased, localized heading, an
 * empty-state block with a clock symbol and a wrapped hint, and a nested layout for the rows. The
 * rows belong to a KeyedColumn bound to that nested layout. setRecents hands it the entries along
 * with callbacks that key, create and update rows, and it shows the empty block only when the list
 * is empty.
 */
#include "Orvel_Drive/views/popover/recent_section.h"

#include <QVBoxLayout>

#include "Orvel_Drive/views/components/palette.h"
#include "Orvel_Drive/views/components/plain_label.h"
#include "Orvel_Drive/views/components/symbol_image.h"
#include "Orvel_Drive/views/components/ui_font.h"
#include "Orvel_Drive/views/components/ui_text.h"
#include "Orvel_Drive/views/popover/recent_row.h"

namespace orvel::app {

RecentSection::RecentSection(AppModelInterface& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName("recentSection");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    const QColor secondary = Palette::secondary(palette());

    auto* heading =
        new PlainLabel(upperCased(localizedText("recent.title"), uiLocale()), uiFont(11, QFont::DemiBold), this);
    heading->setObjectName("recentHeading");
    heading->setTextColor(secondary);
    heading->setContentsMargins(4, 4, 4, 0);
    column->addWidget(heading);

    empty_ = new QWidget(this);
    empty_->setObjectName("recentEmpty");
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->setContentsMargins(0, 28, 0, 28);
    emptyColumn->setSpacing(8);
    auto* clock = new SymbolImage("clock.arrow.circlepath", 26, secondary, empty_);
    clock->setObjectName("recentEmptySymbol");
    emptyColumn->addWidget(clock, 0, Qt::AlignHCenter);
    auto* emptyText = new PlainLabel(localizedText("recent.empty"), uiFont(12), empty_);
    emptyText->setObjectName("recentEmptyText");
    emptyText->setTextColor(secondary);
    emptyText->setAlignment(Qt::AlignHCenter);
    emptyText->setWordWrap(true);
    emptyColumn->addWidget(emptyText);
    column->addWidget(empty_);

    // The rows get a layout of their own, added after the heading and the empty block, so the rows
    // the KeyedColumn manages always sit below those two.
    rowLayout_ = new QVBoxLayout;
    rowLayout_->setContentsMargins(0, 0, 0, 0);
    rowLayout_->setSpacing(4);
    column->addLayout(rowLayout_);
    rows_ = std::make_unique<KeyedColumn<RecentRow>>(*rowLayout_);
}

RecentSection::~RecentSection() = default;

// Rows are keyed by entry id. A new id gets a RecentRow parented to this section, and the row of
// an id already shown is updated through setEntry with the same `now`.
void RecentSection::setRecents(const std::vector<RecentEntry>& recents, Date now) {
    empty_->setVisible(recents.empty());
    rows_->show(
        recents, [](const RecentEntry& entry) { return entry.id; },
        [&](const RecentEntry& entry) { return new RecentRow(entry, now, model_, this); },
        [&](RecentRow& row, const RecentEntry& entry) { row.setEntry(entry, now); });
}

}  // namespace orvel::app
