/*
 * Turns an http or https URL into a QUrl through strict parsing and rejects any without a host.
 * What passes is handed to QDesktopServices.
 */
#include "Orvel_Drive/desktop/web_page.h"

#include <QDesktopServices>

namespace orvel::app {

std::optional<QUrl> webPageURL(const URL& url) {
    if (!url.isHTTP()) return std::nullopt;
    QUrl parsed(QString::fromStdString(url.text), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty()) return std::nullopt;
    if (parsed.scheme() != QLatin1String("http") && parsed.scheme() != QLatin1String("https")) return std::nullopt;
    return parsed;
}

bool openWebPage(const URL& url) {
    std::optional<QUrl> page = webPageURL(url);
    return page && QDesktopServices::openUrl(*page);
}

}  // namespace orvel::app
