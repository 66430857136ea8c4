#include "Orvel_Drive/desktop/web_page.h"

#include <QDesktopServices>
#include <QUrl>

namespace orvel::app {

bool openWebPage(const URL& url) {
    if (!url.isHTTP()) return false;
    QUrl parsed(QString::fromStdString(url.text), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty()) return false;
    if (parsed.scheme() != QLatin1String("http") && parsed.scheme() != QLatin1String("https")) return false;
    return QDesktopServices::openUrl(parsed);
}

}  // namespace orvel::app
