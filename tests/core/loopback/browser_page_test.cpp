/*
 * Checks the HTML that BrowserPage builds for the browser tab after sign-in. success gives a page
 * with a tick mark and a headline naming the account; failure gives one with a warning mark, a
 * reason line and a hint. Both take their texts from a BrowserPageText, embed the shared
 * browserPageStyle stylesheet, and use the given logo as both favicon and brand image. The tests
 * also pin the headline and reason choices and require every inserted text to be HTML-escaped.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/loopback/browser_page.h"
#include "core/loopback/browser_page_style.h"

namespace orvel {
namespace {

// Texts for one language: connectedTo carries the %@ placeholder that the email replaces, and
// denied and generic supply the failure reasons.
BrowserPageText englishTexts() {
    return BrowserPageText{
        .lang = "en",
        .connectedTo = "Connected as %@.",
        .connected = "Connected",
        .hint = "You can close this tab.",
        .failTitle = "Sign-in failed",
        .failHint = "Return to Orvel Drive and try again.",
        .denied = "Access was denied.",
        .generic = "Something went wrong.",
        .footer = "Orvel Drive for Mac",
    };
}

// Returns the text between the first open marker and the next close marker, or "<not found>" when
// open is missing. A missing close yields the rest of the page, since substr clamps its length.
std::string between(const std::string& page, const std::string& open, const std::string& close) {
    std::size_t start = page.find(open);
    if (start == std::string::npos) return "<not found>";
    start += open.size();
    return page.substr(start, page.find(close, start) - start);
}

// Pins the whole success page byte for byte: the connected text titles it, the logo fills both the
// icon link and the brand image, and %@ in connectedTo becomes the email inside a span.
TEST(BrowserPage, SuccessIsTheWholeDocument) {
    const std::string page = BrowserPage::success(englishTexts(), "anna@example.com", "data:image/png;base64,AAA=");
    const std::string expected =
        "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<meta name=\"color-scheme\" content=\"light dark\">\n"
        "<title>Connected · Orvel Drive</title>\n"
        "<link rel=\"icon\" href=\"data:image/png;base64,AAA=\">\n<style>\n" +
        std::string(browserPageStyle) +
        "</style>\n</head>\n<body>\n<main>\n"
        "  <div class=\"brand\"><img src=\"data:image/png;base64,AAA=\" alt=\"\">Orvel Drive</div>\n"
        "  <svg class=\"mark ok\" viewBox=\"0 0 96 96\" width=\"96\" height=\"96\" aria-hidden=\"true\">"
        "<circle class=\"disc\" cx=\"48\" cy=\"48\" r=\"44\"/>"
        "<path class=\"tick\" d=\"M29 49.5 L42.5 63 L68 35.5\"/></svg>\n"
        "  <h1>Connected as <span class=\"email\">anna@example.com</span>.</h1>"
        "<p class=\"hint\">You can close this tab.</p>\n"
        "  <footer>Orvel Drive for Mac</footer>\n</main>\n</body>\n</html>";
    EXPECT_EQ(page, expected);
}

TEST(BrowserPage, FailureHasTheFailureMarkTitleAndLines) {
    const std::string page = BrowserPage::failure(englishTexts(), "invalid_scope", "");
    EXPECT_EQ(between(page, "<title>", "</title>"), "Sign-in failed · Orvel Drive");
    // An empty logo still yields an icon link, with an empty href.
    EXPECT_NE(page.find("<link rel=\"icon\" href=\"\">"), std::string::npos);
    EXPECT_NE(page.find("  <svg class=\"mark bad\" viewBox=\"0 0 96 96\" width=\"96\" height=\"96\" "
                        "aria-hidden=\"true\"><circle class=\"disc\" cx=\"48\" cy=\"48\" r=\"44\"/>"
                        "<path class=\"tick\" d=\"M48 27 V54\"/><circle class=\"dot\" cx=\"48\" cy=\"67\" "
                        "r=\"4.5\"/></svg>\n  <h1>Sign-in failed</h1><p class=\"reason\">Something went wrong. "
                        "(invalid_scope)</p><p class=\"hint\">Return to Orvel Drive and try again.</p>\n  <footer>"),
              std::string::npos);
}

TEST(BrowserPage, ChoosesTheHeadlineAndReasonText) {
    struct Case {
        std::optional<std::string> email;
        std::string connectedTo;
        std::string headline;
    };
    // Without an email, or with an empty one, the headline is the connected text. Otherwise the
    // email span replaces the first %@, is appended with no space when there is no %@, and
    // everything from a second %@ on is dropped.
    const Case headlines[] = {
        {std::nullopt, "Connected as %@.", "Connected"},
        {"", "Connected as %@.", "Connected"},
        {"a@b.c", "Connected as", "Connected as<span class=\"email\">a@b.c</span>"},
        {"a@b.c", "%@ — ok %@ dropped", "<span class=\"email\">a@b.c</span> — ok "},
        {"a@b.c", "%@", "<span class=\"email\">a@b.c</span>"},
    };
    for (const Case& c : headlines) {
        BrowserPageText text = englishTexts();
        text.connectedTo = c.connectedTo;
        EXPECT_EQ(between(BrowserPage::success(text, c.email, ""), "<h1>", "</h1>"), c.headline) << c.connectedTo;
    }

    // Only the exact code access_denied maps to the denied text, case-sensitively. An empty reason
    // shows the generic text alone; any other reason shows the generic text followed by the reason
    // in parentheses.
    const std::pair<std::string, std::string> reasons[] = {
        {"access_denied", "Access was denied."},
        {"", "Something went wrong."},
        {"Access_Denied", "Something went wrong. (Access_Denied)"},
        {"server said no", "Something went wrong. (server said no)"},
    };
    for (const auto& [reason, shown] : reasons) {
        EXPECT_EQ(between(BrowserPage::failure(englishTexts(), reason, ""), "<p class=\"reason\">", "</p>"), shown)
            << reason;
    }
}

// Every text the pages insert carries markup; none of it may survive unescaped.
TEST(BrowserPage, EscapesEveryInsertedText) {
    // Tags start with "z" so no markup of the page itself can match them.
    auto hostile = [](const std::string& tag) { return "<z" + tag + " a=\"1\">&'"; };
    // Expected escaping: ampersand, angle brackets and double quotes become entities, while the
    // apostrophe stays as is.
    auto escaped = [](const std::string& tag) { return "&lt;z" + tag + " a=&quot;1&quot;&gt;&amp;'"; };
    const BrowserPageText text{
        .lang = hostile("lang"),
        .connectedTo = hostile("connectedTo") + "%@" + hostile("after"),
        .connected = hostile("connected"),
        .hint = hostile("hint"),
        .failTitle = hostile("failTitle"),
        .failHint = hostile("failHint"),
        .denied = hostile("denied"),
        .generic = hostile("generic"),
        .footer = hostile("footer"),
    };
    const std::string success = BrowserPage::success(text, hostile("email"), hostile("logo"));
    const std::string denied = BrowserPage::failure(text, "access_denied", hostile("logo"));
    const std::string failed = BrowserPage::failure(text, hostile("reason"), hostile("logo"));

    struct Expect {
        const std::string& page;
        std::vector<std::string> tags;
    };
    // The plain failure page lists only generic and reason, the two texts that differ from the
    // denied page. Each tag must appear escaped, and its raw opening must not appear at all.
    const Expect expectations[] = {
        {success, {"lang", "connectedTo", "after", "email", "hint", "footer", "logo"}},
        {denied, {"lang", "failTitle", "denied", "failHint", "footer", "logo"}},
        {failed, {"generic", "reason"}},
    };
    for (const Expect& expect : expectations) {
        for (const std::string& tag : expect.tags) {
            EXPECT_NE(expect.page.find(escaped(tag)), std::string::npos) << tag;
            EXPECT_EQ(expect.page.find("<z" + tag), std::string::npos) << tag;
        }
    }
    // The title (the `connected` text) and both logo places are escaped too.
    EXPECT_EQ(between(BrowserPage::success(text, std::nullopt, ""), "<title>", "</title>"),
              escaped("connected") + " · Orvel Drive");
    // The logo is escaped the same way inside the icon link's href and the brand image's src.
    EXPECT_EQ(between(success, "<link rel=\"icon\" href=\"", "\">"), escaped("logo"));
    EXPECT_EQ(between(success, "<img src=\"", "\" alt"), escaped("logo"));
}

// Checks only that the stylesheet contains each listed colour, both media queries, the
// narrow-width breakpoint and the two dash lengths, not where they appear.
TEST(BrowserPageStyle, CarriesBothColourSchemesAndReducedMotion) {
    const std::string style(browserPageStyle);
    for (const char* needle : {"#F3F5FA",
                               "#0E1117",
                               "#FFFFFF",
                               "#171B24",
                               "#151A26",
                               "#ECEFF5",
                               "#5C6475",
                               "#9AA3B5",
                               "#E3E7EF",
                               "#262C38",
                               "#2C5CFF",
                               "#7C9BFF",
                               "#17A05D",
                               "#2FBF71",
                               "#E5484D",
                               "#FF6369",
                               "prefers-color-scheme: dark",
                               "prefers-reduced-motion: reduce",
                               "max-width: 460px",
                               "stroke-dasharray: 64",
                               "stroke-dasharray: 28"}) {
        EXPECT_NE(style.find(needle), std::string::npos) << needle;
    }
}

}  // namespace
}  // namespace orvel
