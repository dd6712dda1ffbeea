// The shared test main: a QGuiApplication on the offscreen platform, so that tests can
// use the event loop, timers, networking and offscreen Qt Quick. The providers are bound
// once; after every test one reset drops every instance and fake the test made.
#include "base/di/pod.h"
#include "support/test_services.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

namespace {

class ResetProviders final : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { tavirol::PodRegistry::resetAll(); }
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    if (qgetenv("QT_QUICK_BACKEND").isEmpty()) qputenv("QT_QUICK_BACKEND", "software");
    // The sound players are tried on the one media backend the host uses.
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName("TavirolTests");
    QCoreApplication::setApplicationName("tavirol-tests");
    tavirol::test::bindTestServices();
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetProviders);
    return RUN_ALL_TESTS();
}
