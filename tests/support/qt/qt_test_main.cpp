#include <QApplication>
#include <QtGlobal>

#include <gtest/gtest.h>

// The application's tests need the one QApplication of the process before
// any widget, timer or D-Bus connection. They draw offscreen unless told
// otherwise, also when CTest lists them at build time without a display.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
