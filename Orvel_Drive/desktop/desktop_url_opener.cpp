#include "Orvel_Drive/desktop/desktop_url_opener.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include "Orvel_Drive/desktop/web_page.h"

namespace orvel::app {

bool DesktopURLOpener::open(const URL& url) {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || QThread::currentThread() == application->thread()) return openWebPage(url);
    // The sign-in runs on a worker, and the desktop's services belong to the
    // GUI thread: the page is checked here and opened there. The worker does
    // not wait for the browser's answer, as the GUI thread may be waiting
    // for the worker (when the application quits).
    if (!webPageURL(url)) return false;
    QMetaObject::invokeMethod(
        application, [url] { static_cast<void>(openWebPage(url)); }, Qt::QueuedConnection);
    return true;
}

}  // namespace orvel::app
