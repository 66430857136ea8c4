#pragma once

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <functional>

namespace orvel::test {

// Runs the Qt event loop until `done` holds; false when it still does not
// after a generous deadline (a hang, not a timing assumption).
inline bool runEventsUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(std::chrono::seconds(20));
    QEventLoop loop;
    QTimer check;
    check.setInterval(5);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired()) loop.quit();
    });
    check.start();
    if (!done()) loop.exec();
    return done();
}

}  // namespace orvel::test
