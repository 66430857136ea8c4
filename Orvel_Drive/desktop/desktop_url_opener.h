#pragma once

#include "Orvel_Drive/SignIn/url_opener.h"

namespace orvel::app {

// The sign-in's browser: the desktop's default one, for http and https pages
// only. Called from any thread; the page is always opened on the GUI thread.
// Off it, true means the page was handed to the GUI thread to open.
class DesktopURLOpener final : public URLOpener {
public:
    [[nodiscard]] bool open(const URL& url) override;
};

}  // namespace orvel::app
