/*
 * Builds the waiting screen once. It holds a localized title and text, the logo with a spinner
 * over its corner, and the two quiet buttons centred below. Stretches above and below centre the
 * whole group vertically. The buttons are made in the initializer list, so the accessors can give
 * them to the view, which connects their clicks.
 */
#include "Orvel_Drive/views/onboarding/waiting_screen.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Orvel_Drive/views/components/logo.h"
#include "Orvel_Drive/views/components/palette.h"
#include "Orvel_Drive/views/components/plain_label.h"
#include "Orvel_Drive/views/components/quiet_button.h"
#include "Orvel_Drive/views/components/spinner.h"
#include "Orvel_Drive/views/components/ui_font.h"
#include "Orvel_Drive/views/components/ui_text.h"

namespace orvel::app {
namespace {

constexpr int logoEdge = 56;
constexpr int spinnerEdge = 16;
// The spinner's centre sits this far right of and below the logo's centre.
constexpr int spinnerOffset = 34;

// The logo with the spinner at its lower right corner. The box is square
// about the logo's centre, so the logo stays in the middle of the screen.
QWidget* logoWithSpinner(QWidget* parent) {
    // half = 34 + 8 = 42, so the box is 84 × 84. The logo sits at (14, 14), covering 14 to 70
    // around the centre 42. The spinner sits at 42 + 34 - 8 = 68, covering 68 to 84, so its lower
    // right edge meets the box's and nothing is clipped.
    constexpr int half = spinnerOffset + spinnerEdge / 2;
    auto* box = new QWidget(parent);
    box->setFixedSize(2 * half, 2 * half);
    auto* logo = new Logo(logoEdge, box);
    logo->move(half - logoEdge / 2, half - logoEdge / 2);
    auto* spinner = new Spinner(spinnerEdge, box);
    spinner->setObjectName("waitingSpinner");
    spinner->move(half + spinnerOffset - spinnerEdge / 2, half + spinnerOffset - spinnerEdge / 2);
    return box;
}

// Shared by both buttons, so they get the same 13-point font.
QuietButton* button(const QString& label, QWidget* parent) {
    auto* made = new QuietButton(label, parent);
    made->setFont(uiFont(13));
    return made;
}

}  // namespace

WaitingScreen::WaitingScreen(QWidget* parent)
    : QWidget(parent), reopen_(button(localizedText("onboarding.waiting.reopen"), this)),
      cancel_(button(localizedText("common.cancel"), this)) {
    setObjectName("waitingScreen");
    reopen_->setObjectName("reopenButton");
    cancel_->setObjectName("cancelButton");

    auto* title = new PlainLabel(localizedText("onboarding.waiting.title"), uiFont(19, QFont::DemiBold), this);
    title->setObjectName("waitingTitle");
    title->setAlignment(Qt::AlignHCenter);
    auto* text = new PlainLabel(localizedText("onboarding.waiting.text"), uiFont(13), this);
    text->setObjectName("waitingText");
    text->setAlignment(Qt::AlignHCenter);
    text->setWordWrap(true);
    // The fixed width keeps the wrapped lines at a set length within the 40-pixel side margins;
    // the layout's AlignHCenter centres the label.
    text->setFixedWidth(380);
    text->setTextColor(Palette::secondary(palette()));

    auto* buttons = new QHBoxLayout;
    // The top margin of 6 adds to the layout spacing of 14 to set the buttons further from the
    // text.
    buttons->setContentsMargins(0, 6, 0, 0);
    buttons->setSpacing(10);
    buttons->addStretch(1);
    buttons->addWidget(reopen_);
    buttons->addWidget(cancel_);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 0, 40, 0);
    layout->setSpacing(14);
    layout->addStretch(1);
    layout->addWidget(logoWithSpinner(this), 0, Qt::AlignHCenter);
    layout->addWidget(title);
    layout->addWidget(text, 0, Qt::AlignHCenter);
    layout->addLayout(buttons);
    layout->addStretch(1);
}

}  // namespace orvel::app
