// Screen tests: the root view, the tab shell and the shell components, offscreen.
#include "core/navigation/app_navigation.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"

#include <QFile>
#include "services/logger/logger_service.h"

namespace tavirol {
namespace {

using test::ScreenHarness;

class ScreensTest : public test::TempDirTest {};

TEST_F(ScreensTest, RootViewShowsTheInitialPage) {
    ScreenHarness h;
    ASSERT_TRUE(h.loadRootView()) << h.lastErrors().toStdString();
    EXPECT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("loadingPage")) != nullptr; }));
    EXPECT_FALSE(h.savePng(QStringLiteral("root_initial")).isEmpty());
}

}  // namespace
}  // namespace tavirol
