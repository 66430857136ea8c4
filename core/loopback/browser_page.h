#pragma once

#include <optional>
#include <string>
#include <string_view>

// The page the browser shows at the end of a sign-in, for success and for
// failure. Every text it inserts is HTML-escaped.
namespace orvel {

// The localised texts of the page, filled by the sign-in flow.
struct BrowserPageText {
    std::string lang;         // language code of the document
    std::string connectedTo;  // success headline; "%@" marks where the e-mail goes
    std::string connected;    // success headline without e-mail, and the success title
    std::string hint;         // success hint line
    std::string failTitle;    // failure headline and title
    std::string failHint;     // failure hint line
    std::string denied;       // failure reason when the user refused
    std::string generic;      // failure reason otherwise
    std::string footer;       // footer of both pages

    bool operator==(const BrowserPageText&) const = default;
};

namespace BrowserPage {

// `logo` is URL text (a data URL of the logo image, or empty); it becomes the
// page icon and the brand image.
[[nodiscard]] std::string success(const BrowserPageText& text, const std::optional<std::string>& email,
                                  std::string_view logo);

// `reason` is an OAuth error code or description, or a rendering of the
// failure; "access_denied" shows the refusal text, an empty one the generic text.
[[nodiscard]] std::string failure(const BrowserPageText& text, std::string_view reason, std::string_view logo);

}  // namespace BrowserPage
}  // namespace orvel
