/*
 * Builds the popover's footer: a usage block with a storage line, a percentage and a meter, and
 * below it two equal buttons that ask the model to open the drive's folder and its web page.
 * present fills the usage block from a UsagePresentation and hides the block when there is none.
 */
#include "Orvel_Drive/views/popover/usage_footer.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Orvel_Drive/views/components/meter.h"
#include "Orvel_Drive/views/components/palette.h"
#include "Orvel_Drive/views/components/plain_label.h"
#include "Orvel_Drive/views/components/quiet_button.h"
#include "Orvel_Drive/views/components/ui_font.h"
#include "Orvel_Drive/views/components/ui_text.h"

namespace orvel::app {

UsageFooter::UsageFooter(AppModelInterface& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName("usageFooter");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(9);
    const QColor secondary = Palette::secondary(palette());

    usage_ = new QWidget(this);
    usage_->setObjectName("usageBlock");
    auto* usageColumn = new QVBoxLayout(usage_);
    usageColumn->setContentsMargins(0, 0, 0, 0);
    usageColumn->setSpacing(5);
    auto* numbers = new QHBoxLayout;
    line_ = new PlainLabel({}, uiFont(11.5), usage_);
    line_->setObjectName("usageLine");
    line_->setTextColor(secondary);
    percent_ = new PlainLabel({}, uiFont(11.5, QFont::Medium), usage_);
    percent_->setObjectName("usagePercent");
    percent_->setTextColor(secondary);
    numbers->addWidget(line_);
    numbers->addStretch(1);
    numbers->addWidget(percent_);
    usageColumn->addLayout(numbers);
    meter_ = new Meter(0, Palette::accent(), 5, usage_);
    meter_->setObjectName("usageMeter");
    usageColumn->addWidget(meter_);
    // Hidden until present receives a usage, so the footer starts out with only its buttons.
    usage_->setVisible(false);
    column->addWidget(usage_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto* finder = new QuietButton(localizedText("footer.finder"), "folder", this);
    finder->setObjectName("finderButton");
    auto* web = new QuietButton(localizedText("footer.web"), "globe", this);
    web->setObjectName("webButton");
    for (QuietButton* button : {finder, web}) {
        button->setFont(uiFont(12, QFont::Medium));
        // Expanding with equal stretch, the two buttons share the row's width evenly whatever
        // their labels.
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttons->addWidget(button, 1);
    }
    column->addLayout(buttons);
    connect(finder, &QAbstractButton::clicked, this, [this] { model_.openInFinder(); });
    connect(web, &QAbstractButton::clicked, this, [this] { model_.openWeb(); });
}

void UsageFooter::present(const std::optional<UsagePresentation>& usage) {
    usage_->setVisible(usage.has_value());
    // With no usage the block is hidden, and its previous texts and meter are left as they were.
    if (!usage) return;
    const QString line = qText(usage->line);
    // Texts are replaced only when they differ from what the label already shows.
    if (line_->text() != line) line_->setText(line);
    const QString percent = qText(usage->percent);
    if (percent_->text() != percent) percent_->setText(percent);
    meter_->setFraction(usage->fraction);
    // The tint follows the presentation, so the meter changes colour when the presentation's tint
    // changes.
    meter_->setTint(tintColor(usage->tint));
}

}  // namespace orvel::app
