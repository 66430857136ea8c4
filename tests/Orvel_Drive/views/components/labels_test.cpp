/*
 * Checks that labels showing service data (PlainLabel, SettingsRow, SettingsSection, ElidedLabel)
 * treat their text as plain text, and that escapedToolTip gives HTML which reads back as the
 * original string. It also checks that ElidedLabel shortens its text to fit its width while text()
 * and the tool tip keep the whole string. SettingsRow shows its detail line only when it has a
 * detail, and upperCased applies the casing rules of the given locale.
 */
#include <gtest/gtest.h>
#include <QLabel>
#include <QTextDocument>

#include "Orvel_Drive/views/components/elided_label.h"
#include "Orvel_Drive/views/components/plain_label.h"
#include "Orvel_Drive/views/components/settings_row.h"
#include "Orvel_Drive/views/components/settings_section.h"
#include "Orvel_Drive/views/components/ui_text.h"

namespace orvel::app {
namespace {

// Each sample contains a tag or an entity that rich text would render differently.
const QString markup[] = {"<img src=\"file:///etc/passwd\">", "<b>Report</b>.docx", "a &amp; b", "<a href=x>x</a>"};

// Markup read as rich text takes a different width (an image, bold text,
// an entity shown as one character); plain text takes exactly its own.
TEST(PlainText, ServiceDataLabelsShowMarkupLiterally) {
    for (const QString& text : markup) {
        SCOPED_TRACE(text.toStdString());
        PlainLabel label(text);
        EXPECT_EQ(label.textFormat(), Qt::PlainText);
        // Allows 2 px for rounding between the size hint and the measured advance.
        EXPECT_NEAR(label.sizeHint().width(), label.fontMetrics().horizontalAdvance(text), 2);

        SettingsRow row("Account", text, nullptr);
        for (auto* shown : {row.titleLabel(), row.detailLabel()}) EXPECT_EQ(shown->textFormat(), Qt::PlainText);
        row.setTitle(text);
        EXPECT_EQ(row.titleLabel()->text(), text);

        ElidedLabel elided(text);
        // At its own size hint the label must show the full text without eliding it.
        elided.resize(elided.sizeHint());
        EXPECT_EQ(elided.displayedText(), text);
    }
    SettingsSection section(QString("<b>Storage</b>"));
    ASSERT_NE(section.titleLabel(), nullptr);
    EXPECT_EQ(section.titleLabel()->textFormat(), Qt::PlainText);
    // A section with no title creates no title label at all.
    EXPECT_EQ(SettingsSection(std::nullopt).titleLabel(), nullptr);
}

TEST(PlainText, ToolTipsAreEscapedSoTheyReadAsWritten) {
    for (const QString& text : markup) {
        SCOPED_TRACE(text.toStdString());
        const QString tip = escapedToolTip(text);
        // The tip must still look like rich text, yet parsing it as HTML must give back exactly
        // the original characters.
        EXPECT_TRUE(Qt::mightBeRichText(tip));
        QTextDocument shown;
        shown.setHtml(tip);
        EXPECT_EQ(shown.toPlainText(), text);
    }
    EXPECT_EQ(escapedToolTip(""), "");
}

TEST(ElidedLabel, ShortensToTheWidthAndKeepsTheWholeTextInTheToolTip) {
    const QString name = "Quarterly report for the board of directors <final>.docx";
    // Shown, as in a window: a hidden widget gets its resize events only when shown.
    ElidedLabel end(name, Qt::ElideRight);
    end.show();
    end.resize(end.sizeHint());
    EXPECT_EQ(end.displayedText(), name);
    // A tool tip is set only once the text is elided.
    EXPECT_TRUE(end.toolTip().isEmpty());

    end.resize(80, end.height());
    EXPECT_NE(end.displayedText(), name);
    // U+2026 is the single-character ellipsis placed where the text was cut.
    EXPECT_TRUE(end.displayedText().endsWith(QChar(0x2026)));
    EXPECT_LE(end.fontMetrics().horizontalAdvance(end.displayedText()), 80);
    QTextDocument tip;
    tip.setHtml(end.toolTip());
    EXPECT_EQ(tip.toPlainText(), name);
    // text() keeps the full string; only the displayed text is shortened.
    EXPECT_EQ(end.text(), name);

    ElidedLabel middle("someone.with.a.long.name@example.com", Qt::ElideMiddle);
    middle.show();
    middle.resize(90, middle.sizeHint().height());
    EXPECT_TRUE(middle.displayedText().startsWith("so"));
    EXPECT_TRUE(middle.displayedText().endsWith(".com"));
    // Middle elision keeps both ends and places the ellipsis between them.
    EXPECT_TRUE(middle.displayedText().contains(QChar(0x2026)));
}

TEST(SettingsRow, DetailLineAppearsOnlyWithADetail) {
    QWidget window;
    auto* row = new SettingsRow("Launch at login", std::nullopt, new QLabel("x"), &window);
    window.show();
    // A row built without a detail keeps its detail label hidden even while the window is shown.
    EXPECT_FALSE(row->detailLabel()->isVisible());
    row->setDetail(QString("Starts when you sign in to the computer"));
    EXPECT_TRUE(row->detailLabel()->isVisible());
    EXPECT_TRUE(row->detailLabel()->wordWrap());
    row->setDetail(std::nullopt);
    EXPECT_FALSE(row->detailLabel()->isVisible());
    // The trailing widget is reparented to the row.
    EXPECT_EQ(row->trailing()->parentWidget(), row);
}

TEST(UpperCase, FollowsTheLanguage) {
    // Azerbaijani turns a dotless-looking i into the dotted capital İ, while English gives a plain
    // I.
    EXPECT_EQ(upperCased("istifadə", QLocale("az")), QString("İSTİFADƏ"));
    EXPECT_EQ(upperCased("istifadə", QLocale("en")), QString("ISTIFADƏ"));
    EXPECT_EQ(upperCased("диск", QLocale("ru")), QString("ДИСК"));
}

}  // namespace
}  // namespace orvel::app
