#pragma once

#include "common/http/url.h"

namespace orvel::app {

// Hands an http or https page to the default browser. The scheme is checked
// again on what Qt parses, so a URL value whose fields disagree with its text
// cannot slip another scheme through. False for anything else, or when no
// browser took it.
[[nodiscard]] bool openWebPage(const URL& url);

}  // namespace orvel::app
