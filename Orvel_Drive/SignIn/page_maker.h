#pragma once

#include <string>
#include <vector>

#include "core/loopback/browser_page.h"
#include "platform/bundle.h"
#include "platform/localization.h"

namespace orvel::app {

// The texts and the logo of the browser's result page for the user's language.
struct PageMaker {
    BrowserPageText text;
    std::string logo;  // "data:image/png;base64,..." of the bundle's logo, or empty
    // The failure page's reason when the application could not keep the
    // sign-in: the text of "signin.notSaved".
    std::string notSaved;

    // The page language is the first two letters of the first preferred
    // language ("ru" without one); the texts come from `texts`, the logo from
    // the bundle resource "orvel-256.png".
    [[nodiscard]] static PageMaker make(const Bundle& bundle, const LocalizationTable& texts,
                                        const std::vector<std::string>& preferredLanguages);
    // The same for the running program's bundle and the user's languages.
    [[nodiscard]] static PageMaker current();

    bool operator==(const PageMaker&) const = default;
};

}  // namespace orvel::app
