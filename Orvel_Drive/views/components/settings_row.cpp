/*
 * Builds the row as a horizontal layout: a stretching column with the title and a wrapped,
 * secondary-coloured detail, then a 12-pixel gap, then the optional trailing widget, centred
 * vertically. The detail label exists even when there is no detail and is only hidden, so
 * setDetail can show it later.
 */
#include "Orvel_Drive/views/components/settings_row.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Orvel_Drive/views/components/palette.h"
#include "Orvel_Drive/views/components/plain_label.h"
#include "Orvel_Drive/views/components/ui_font.h"

namespace orvel::app {

SettingsRow::SettingsRow(const QString& title, const std::optional<QString>& detail, QWidget* trailing, QWidget* parent)
    : QWidget(parent), trailing_(trailing) {
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(12, 9, 12, 9);
    line->setSpacing(12);

    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    title_ = new PlainLabel(title, uiFont(13), this);
    title_->setObjectName("rowTitle");
    texts->addWidget(title_);
    detail_ = new PlainLabel({}, uiFont(11.5), this);
    detail_->setObjectName("rowDetail");
    // The secondary colour is computed once from the row's palette here and written into the
    // label's own palette.
    detail_->setTextColor(Palette::secondary(palette()));
    detail_->setWordWrap(true);
    texts->addWidget(detail_);
    setDetail(detail);

    line->addLayout(texts, 1);
    // A flexible gap of at least 12 before the trailing control; the texts take the rest.
    line->addSpacing(12);
    // Adding trailing to the layout reparents it to the row, which is how the row takes ownership.
    // A null trailing is skipped.
    if (trailing_) line->addWidget(trailing_, 0, Qt::AlignVCenter);
}

void SettingsRow::setTitle(const QString& title) { title_->setText(title); }

void SettingsRow::setDetail(const std::optional<QString>& detail) {
    // For no detail, value_or clears the old text as well as hiding the label.
    detail_->setText(detail.value_or(QString()));
    detail_->setVisible(detail.has_value());
}

}  // namespace orvel::app
