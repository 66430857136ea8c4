/*
 * Builds the welcome screen: a glowing logo, title, subtitle, a 420-wide feature list from
 * welcomeFeatures, a hidden error row, the sign-in button and a plan note, stacked with fixed
 * spacings. An expanding spacer between the features and the error row takes any spare height,
 * which keeps the error, button and note at the bottom. After construction only setError changes
 * the screen: it fills the label, sizes it, and shows or hides the whole row.
 */
#include "Orvel_Drive/views/onboarding/welcome_screen.h"

#include <algorithm>

#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Orvel_Drive/views/components/column_layout.h"
#include "Orvel_Drive/views/components/logo.h"
#include "Orvel_Drive/views/components/palette.h"
#include "Orvel_Drive/views/components/plain_label.h"
#include "Orvel_Drive/views/components/primary_button.h"
#include "Orvel_Drive/views/components/symbol_image.h"
#include "Orvel_Drive/views/components/ui_font.h"
#include "Orvel_Drive/views/components/ui_text.h"
#include "Orvel_Drive/views/onboarding/feature.h"

namespace orvel::app {
namespace {

QWidget* logoWithGlow(QWidget* parent) {
    auto* logo = new Logo(72, parent);
    // Parented to the logo, and setGraphicsEffect hands it to the logo as well.
    auto* glow = new QGraphicsDropShadowEffect(logo);
    glow->setColor(Palette::withOpacity(Palette::accent(), 0.3));
    // Qt's blur radius spreads about half as far as the same figure elsewhere.
    glow->setBlurRadius(24);
    glow->setOffset(0, 4);
    logo->setGraphicsEffect(glow);
    return logo;
}

// Centred and wrapping, so a long text breaks into centred lines within the column.
PlainLabel* centredLabel(const QString& text, const QFont& font, QWidget* parent) {
    auto* label = new PlainLabel(text, font, parent);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    return label;
}

constexpr int maximumErrorWidth = 480;

}  // namespace

WelcomeScreen::WelcomeScreen(QWidget* parent)
    : QWidget(parent), error_(new QWidget(this)), errorText_(new PlainLabel({}, uiFont(12), error_)),
      signIn_(new PrimaryButton(localizedText("onboarding.signIn"), this)) {
    setObjectName("welcomeScreen");

    auto* title = centredLabel(localizedText("onboarding.welcome.title"), uiFont(24, QFont::Bold), this);
    title->setObjectName("welcomeTitle");
    auto* subtitle = centredLabel(localizedText("onboarding.welcome.subtitle"), uiFont(13.5), this);
    subtitle->setObjectName("welcomeSubtitle");
    subtitle->setTextColor(Palette::secondary(palette()));

    auto* features = new QWidget(this);
    features->setObjectName("features");
    features->setFixedWidth(420);
    auto* featureList = new ColumnLayout(features);
    featureList->setContentsMargins(0, 0, 0, 0);
    featureList->setSpacing(14);
    for (const Feature::Content& content : welcomeFeatures()) featureList->addWidget(new Feature(content, features));

    error_->setObjectName("signInErrorRow");
    errorText_->setObjectName("signInError");
    errorText_->setTextColor(Palette::error());
    errorText_->setWordWrap(true);
    auto* errorLayout = new QHBoxLayout(error_);
    errorLayout->setContentsMargins(0, 0, 0, 8);
    errorLayout->setSpacing(5);
    // The stretches on both sides centre the triangle and text as one group. AlignTop keeps the
    // triangle beside the first line when the text wraps.
    errorLayout->addStretch(1);
    auto* triangle = new SymbolImage("exclamationmark.triangle.fill", 13, Palette::error(), error_);
    triangle->setObjectName("signInErrorSymbol");
    errorLayout->addWidget(triangle, 0, Qt::AlignTop);
    errorLayout->addWidget(errorText_);
    errorLayout->addStretch(1);
    // Hidden until setError gets a value; while hidden the row takes no room in the layout.
    error_->hide();

    signIn_->setObjectName("signInButton");
    signIn_->setMinimumWidth(220);

    auto* planNote = centredLabel(localizedText("onboarding.planNote"), uiFont(11.5), this);
    planNote->setObjectName("planNote");
    planNote->setTextColor(Palette::secondary(palette()));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 34, 40, 24);
    layout->setSpacing(0);
    layout->addWidget(logoWithGlow(this), 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    layout->addWidget(title);
    layout->addSpacing(4);
    layout->addWidget(subtitle);
    layout->addSpacing(24);
    layout->addWidget(features, 0, Qt::AlignHCenter);
    // At least 12 pixels of gap, growing to take any spare height.
    layout->addItem(new QSpacerItem(0, 12, QSizePolicy::Minimum, QSizePolicy::Expanding));
    layout->addWidget(error_);
    layout->addWidget(signIn_, 0, Qt::AlignHCenter);
    layout->addSpacing(10);
    layout->addWidget(planNote);
}

void WelcomeScreen::setError(const std::optional<std::string>& error) {
    // No error gives an empty text.
    const QString text = error ? qText(*error) : QString();
    errorText_->setText(text);
    // A wrapping label would break even a short text in two; only a text
    // wider than the screen wraps.
    const int oneLine = QFontMetrics(errorText_->font()).horizontalAdvance(text) + 1;
    errorText_->setMinimumWidth(std::min(oneLine, maximumErrorWidth));
    // Shown for any value, even an empty string; onboardingPresentation already turns an empty
    // error into none.
    error_->setVisible(error.has_value());
}

}  // namespace orvel::app
