/*
 * Builds the browser result page's texts and logo once. make takes the languages, the localised
 * strings and the bundle as arguments, and current supplies those of the running program.
 */
#include "Orvel_Drive/SignIn/page_maker.h"

#include <system_error>

#include "common/encoding/base64.h"
#include "common/files/atomic_file.h"
#include "platform/preferred_languages.h"

namespace orvel::app {
namespace {

std::string pageLanguage(const std::vector<std::string>& preferredLanguages) {
    // Only the first two characters are kept, so "en-GB" gives "en"; a shorter tag is kept whole.
    if (preferredLanguages.empty()) return "ru";
    return preferredLanguages.front().substr(0, 2);
}

// A data URL of the bundle's logo; empty when the image is missing or
// unreadable, and the page simply shows no image.
std::string logoDataURL(const Bundle& bundle) {
    // An empty folder path gives no logo without trying to read anything.
    if (bundle.folder().empty()) return {};
    try {
        const std::optional<std::string> image = readFileIfPresent(bundle.resource("orvel-256.png"));
        if (!image) return {};
        // The PNG bytes are embedded as base64, so the browser needs no further request for the
        // image.
        return "data:image/png;base64," + Base64::encode(*image);
    } catch (const std::system_error&) {
        return {};
    }
}

}  // namespace

PageMaker PageMaker::make(const Bundle& bundle, const LocalizationTable& texts,
                          const std::vector<std::string>& preferredLanguages) {
    // Every text is resolved here, so making a page later needs no localisation table.
    return PageMaker{
        BrowserPageText{
            .lang = pageLanguage(preferredLanguages),
            .connectedTo = texts.text("browser.connectedTo %@"),
            .connected = texts.text("browser.connected"),
            .hint = texts.text("browser.hint"),
            .failTitle = texts.text("browser.failTitle"),
            .failHint = texts.text("browser.failHint"),
            .denied = texts.text("browser.denied"),
            .generic = texts.text("browser.generic"),
            .footer = texts.text("browser.footer"),
        },
        logoDataURL(bundle),
        texts.text("signin.notSaved"),
    };
}

PageMaker PageMaker::current() {
    const Bundle& bundle = Bundle::main();
    return make(bundle, LocalizationTable::current(), preferredLanguages(bundle));
}

}  // namespace orvel::app
