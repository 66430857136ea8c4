/*
 * Renders the HTML pages shown in the browser after a sign-in succeeds or fails. success and
 * failure each build their headline and reason content and pick an inline mark, then pass both to
 * document. document wraps them with the shared head, style sheet, brand and footer. Every text
 * from BrowserPageText, the e-mail, the reason and the logo is escaped; the marks, the style sheet
 * and the built content are inserted as they are.
 */
#include "core/loopback/browser_page.h"

#include "core/loopback/browser_page_style.h"
#include "core/loopback/loopback_http.h"

namespace orvel::BrowserPage {
namespace {

using LoopbackHTTP::escape;

// The class names disc and tick, together with ok or bad, are what the style sheet colours and
// animates.
constexpr std::string_view successMark =
    "<svg class=\"mark ok\" viewBox=\"0 0 96 96\" width=\"96\" height=\"96\" aria-hidden=\"true\">"
    "<circle class=\"disc\" cx=\"48\" cy=\"48\" r=\"44\"/>"
    "<path class=\"tick\" d=\"M29 49.5 L42.5 63 L68 35.5\"/></svg>";

constexpr std::string_view failureMark =
    "<svg class=\"mark bad\" viewBox=\"0 0 96 96\" width=\"96\" height=\"96\" aria-hidden=\"true\">"
    "<circle class=\"disc\" cx=\"48\" cy=\"48\" r=\"44\"/>"
    "<path class=\"tick\" d=\"M48 27 V54\"/>"
    "<circle class=\"dot\" cx=\"48\" cy=\"67\" r=\"4.5\"/></svg>";

// The whole document around one page's mark and content; `title` and the
// texts of `text` are still unescaped, `content` is finished HTML.
std::string document(const BrowserPageText& text, std::string_view title, std::string_view logo, std::string_view mark,
                     std::string_view content) {
    // Escaped once because it is used twice, as the icon and as the brand image.
    const std::string escapedLogo = escape(logo);
    std::string html = "<!doctype html>\n<html lang=\"" + escape(text.lang);
    html +=
        "\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<meta name=\"color-scheme\" content=\"light dark\">\n<title>";
    html += escape(title);
    html += " · Orvel Drive</title>\n<link rel=\"icon\" href=\"";
    html += escapedLogo;
    html += "\">\n<style>\n";
    html += browserPageStyle;
    html += "</style>\n</head>\n<body>\n<main>\n  <div class=\"brand\"><img src=\"";
    html += escapedLogo;
    html += "\" alt=\"\">Orvel Drive</div>\n  ";
    html += mark;
    html += "\n  ";
    html += content;
    html += "\n  <footer>";
    html += escape(text.footer);
    html += "</footer>\n</main>\n</body>\n</html>";
    return html;
}

std::string successHeadline(const BrowserPageText& text, const std::optional<std::string>& email) {
    if (!email || email->empty()) return escape(text.connected);
    constexpr std::string_view placeholder = "%@";
    const std::string_view pattern = text.connectedTo;
    // Without a placeholder, at is npos: the whole pattern is escaped and the e-mail follows it.
    const std::size_t at = pattern.find(placeholder);
    std::string headline = escape(pattern.substr(0, at));
    headline += "<span class=\"email\">" + escape(*email) + "</span>";
    if (at != std::string_view::npos) {
        // Only the text up to a second placeholder follows the e-mail.
        std::string_view rest = pattern.substr(at + placeholder.size());
        // For "A %@ B %@ C" the headline is "A ", then the e-mail, then " B ".
        headline += escape(rest.substr(0, rest.find(placeholder)));
    }
    return headline;
}

}  // namespace

std::string success(const BrowserPageText& text, const std::optional<std::string>& email, std::string_view logo) {
    std::string content = "<h1>" + successHeadline(text, email) + "</h1><p class=\"hint\">";
    content += escape(text.hint) + "</p>";
    // The success title uses the headline text without the e-mail.
    return document(text, text.connected, logo, successMark, content);
}

std::string failure(const BrowserPageText& text, std::string_view reason, std::string_view logo) {
    std::string reasonText;
    // Any other non-empty reason follows the generic text in brackets, as in "generic
    // (invalid_request)"; it is escaped together with the rest below.
    if (reason == "access_denied") {
        reasonText = text.denied;
    } else if (reason.empty()) {
        reasonText = text.generic;
    } else {
        reasonText = text.generic + " (" + std::string(reason) + ")";
    }
    std::string content = "<h1>" + escape(text.failTitle) + "</h1><p class=\"reason\">";
    content += escape(reasonText) + "</p><p class=\"hint\">" + escape(text.failHint) + "</p>";
    return document(text, text.failTitle, logo, failureMark, content);
}

}  // namespace orvel::BrowserPage
