#pragma once

#include "common/http/url.h"

namespace orvel::app {

// Opens a web page in the desktop's default browser (the sign-in's stand-in
// for the platform's web-authentication session). Tests put a headless
// browser or a recorder in its place.
class URLOpener {
public:
    virtual ~URLOpener() = default;
    // False when the page could not be handed to a browser.
    [[nodiscard]] virtual bool open(const URL& url) = 0;
};

}  // namespace orvel::app
