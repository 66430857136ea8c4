/*
 * Lays out an optional secondary-coloured title above a SectionPanel, a local widget that paints a
 * rounded, bordered background. Rows given to addRow go into the panel's vertical layout, which
 * has no margins and no spacing, so they sit edge to edge inside the border. The title label is
 * created only when a title is given. Otherwise title_ stays null and titleLabel returns null.
 */
#include "Orvel_Drive/views/components/settings_section.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Orvel_Drive/views/components/palette.h"
#include "Orvel_Drive/views/components/plain_label.h"
#include "Orvel_Drive/views/components/ui_font.h"

namespace orvel::app {
namespace {

// The rounded panel behind a section's rows.
class SectionPanel : public QWidget {
public:
    explicit SectionPanel(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in, so the one-pixel border lies on whole pixels.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(box, 10, 10);
        // The fill comes first and the stroke second, so the border lies over the fill's edge.
        painter.fillPath(shape, Palette::controlBackground(palette()));
        painter.strokePath(shape, QPen(Palette::border(palette()), 1));
    }
};

}  // namespace

SettingsSection::SettingsSection(const std::optional<QString>& title, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (title) {
        title_ = new PlainLabel(*title, uiFont(12, QFont::DemiBold), this);
        title_->setObjectName("sectionTitle");
        title_->setTextColor(Palette::secondary(palette()));
        // The 4-pixel left inset moves only the title text, not the panel below it.
        title_->setContentsMargins(4, 0, 0, 0);
        column->addWidget(title_);
    }
    auto* panel = new SectionPanel(this);
    panel->setObjectName("sectionRows");
    // The layout is installed on the panel, so rows added later are reparented to the panel.
    rows_ = new QVBoxLayout(panel);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    column->addWidget(panel);
}

// rows_ is set in every constructor call, so addRow needs no null check.
void SettingsSection::addRow(QWidget* row) { rows_->addWidget(row); }

}  // namespace orvel::app
