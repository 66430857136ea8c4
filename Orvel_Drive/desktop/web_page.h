#pragma once

#include <QUrl>

#include <optional>

#include "common/http/url.h"

namespace orvel::app {

// `url` as Qt reads it when it is an http or https page with a host: the
// scheme is checked again on what Qt parses, so a URL value whose fields
// disagree with its text cannot slip another scheme through. None otherwise.
[[nodiscard]] std::optional<QUrl> webPageURL(const URL& url);

// Hands an http or https page (see webPageURL) to the default browser. False
// for anything else, or when no browser took it. GUI thread only.
[[nodiscard]] bool openWebPage(const URL& url);

}  // namespace orvel::app
