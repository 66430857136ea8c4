#include "Orvel_Drive/desktop/desktop_url_opener.h"

#include "Orvel_Drive/desktop/web_page.h"

namespace orvel::app {

bool DesktopUrlOpener::open(const URL& url) { return openWebPage(url); }

}  // namespace orvel::app
