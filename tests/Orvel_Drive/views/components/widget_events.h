/*
 * Helpers that hand events to a widget through QApplication::sendEvent, which delivers them at
 * once, so a test can check the result on the very next line. The enter and click helpers aim at
 * the widget's centre unless a point is given. Every click and every key is sent as a press
 * followed by a release, so handlers of either event see it.
 */
#pragma once

#include <QApplication>
#include <QEnterEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

// Input sent straight to a widget, as the window system would deliver it.
namespace orvel::app::testing {

inline void sendEnter(QWidget& widget) {
    // The centre in the widget's own coordinates; mapToGlobal gives the screen position the event
    // also carries.
    const QPointF inside(widget.width() / 2.0, widget.height() / 2.0);
    QEnterEvent enter(inside, widget.mapToGlobal(inside), widget.mapToGlobal(inside));
    QApplication::sendEvent(&widget, &enter);
}

inline void sendLeave(QWidget& widget) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&widget, &leave);
}

inline void sendClick(QWidget& widget, QPointF at) {
    const QPointF global = widget.mapToGlobal(at);
    // The press reports LeftButton as the button and as held; the release reports no button still
    // held, as a real release does.
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}

inline void sendClick(QWidget& widget) { sendClick(widget, QPointF(widget.width() / 2.0, widget.height() / 2.0)); }

inline void sendKey(QWidget& widget, Qt::Key key) {
    // Both key events carry a space as their text.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, " ");
    QApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, " ");
    QApplication::sendEvent(&widget, &release);
}

}  // namespace orvel::app::testing
