/*
 * Builds the screen as one vertical column: title, subtitle, the illustration, a numbered list of
 * the given steps and a centred row of two buttons. The buttons are made in the initialiser list
 * and kept, as are the step labels in order, so callers can reach them through the accessors. Each
 * part gets an object name, so it can be found by name.
 */
#include "Orvel_Drive/views/onboarding/enable_screen.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "Orvel_Drive/views/components/column_layout.h"
#include "Orvel_Drive/views/components/palette.h"
#include "Orvel_Drive/views/components/plain_label.h"
#include "Orvel_Drive/views/components/primary_button.h"
#include "Orvel_Drive/views/components/quiet_button.h"
#include "Orvel_Drive/views/components/ui_font.h"
#include "Orvel_Drive/views/components/ui_text.h"
#include "Orvel_Drive/views/onboarding/extension_illustration.h"

namespace orvel::app {
namespace {

// The subtitle and the step list share this width, so both wrap at 440 pixels and line up in the
// centred column.
constexpr int textWidth = 440;

// An instruction's number in white on an accent circle.
class StepNumber : public QWidget {
public:
    // A fixed 18-pixel circle.
    StepNumber(int number, QWidget* parent) : QWidget(parent), digits_(QString::number(number)) {
        setFixedSize(18, 18);
    }

protected:
    // The circle is filled with no pen, so it has no outline; the digits are drawn on top in
    // 11-pixel bold white.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::accent());
        painter.drawEllipse(QRectF(rect()));
        painter.setPen(Qt::white);
        painter.setFont(uiFont(11, QFont::Bold));
        painter.drawText(rect(), Qt::AlignCenter, digits_);
    }

private:
    QString digits_;
};

// A wrapping label centred horizontally, used for the title and subtitle.
PlainLabel* centredLabel(const QString& text, const QFont& font, QWidget* parent) {
    auto* label = new PlainLabel(text, font, parent);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    return label;
}

}  // namespace

EnableScreen::EnableScreen(const std::vector<QString>& steps, QWidget* parent)
    : QWidget(parent), openSettings_(new QuietButton(localizedText("action.openSystemSettings"), this)),
      done_(new PrimaryButton(localizedText("onboarding.enable.done"), this)) {
    setObjectName("enableScreen");
    openSettings_->setObjectName("openSettingsButton");
    openSettings_->setFont(uiFont(13));
    done_->setObjectName("doneButton");

    auto* title = centredLabel(localizedText("onboarding.enable.title"), uiFont(20, QFont::Bold), this);
    title->setObjectName("enableTitle");
    auto* subtitle = centredLabel(localizedText("onboarding.enable.subtitle"), uiFont(13), this);
    subtitle->setObjectName("enableSubtitle");
    subtitle->setFixedWidth(textWidth);
    // The secondary colour is read from this widget's palette at construction.
    subtitle->setTextColor(Palette::secondary(palette()));

    auto* stepList = new QWidget(this);
    stepList->setObjectName("enableSteps");
    stepList->setFixedWidth(textWidth);
    auto* stepRows = new ColumnLayout(stepList);
    stepRows->setContentsMargins(0, 0, 0, 0);
    stepRows->setSpacing(7);
    // Steps are numbered from 1 in the order given; an empty vector leaves the step list empty.
    int number = 0;
    for (const QString& step : steps) {
        ++number;
        auto* text = new PlainLabel(step, uiFont(12.5), stepList);
        text->setObjectName(QStringLiteral("enableStep%1").arg(number));
        text->setWordWrap(true);
        // The number's circle is a little taller than the text's first line;
        // lifting the text to the circle's middle lines them up.
        text->setContentsMargins(0, 1, 0, 0);
        // Kept in the same order as `steps`, so stepLabels()[i] is step i + 1.
        steps_.push_back(text);
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        // Aligned to the top, so when the text wraps the number stays beside its first line.
        // Stretch 1 gives the text all the width left over.
        row->addWidget(new StepNumber(number, stepList), 0, Qt::AlignTop);
        row->addWidget(text, 1);
        stepRows->addLayout(row);
    }

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    // Equal stretches on both sides centre the two buttons as a pair.
    buttons->addStretch(1);
    buttons->addWidget(openSettings_);
    buttons->addWidget(done_);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 28, 40, 24);
    layout->setSpacing(0);
    layout->addWidget(title);
    layout->addSpacing(6);
    layout->addWidget(subtitle, 0, Qt::AlignHCenter);
    // The illustration carries shadowMargin of empty space above and below its pane. Subtracting
    // it keeps the visible gaps at 18 and 16 pixels; with the margin of 12, the spacings added are
    // 6 and 4.
    layout->addSpacing(18 - ExtensionIllustration::shadowMargin);
    layout->addWidget(new ExtensionIllustration(this), 0, Qt::AlignHCenter);
    layout->addSpacing(16 - ExtensionIllustration::shadowMargin);
    layout->addWidget(stepList, 0, Qt::AlignHCenter);
    // An expanding spacer takes any extra height, keeping at least 10 pixels above the buttons and
    // pushing them to the bottom.
    layout->addItem(new QSpacerItem(0, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));
    layout->addLayout(buttons);
}

}  // namespace orvel::app
