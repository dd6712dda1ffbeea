// The shared test main: a QGuiApplication on the offscreen platform, so that tests can
// use the event loop, timers, networking and offscreen Qt Quick.
#include <QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    if (qgetenv("QT_QUICK_BACKEND").isEmpty()) qputenv("QT_QUICK_BACKEND", "software");
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName("TavirolTests");
    QCoreApplication::setApplicationName("tavirol-tests");
    return RUN_ALL_TESTS();
}
