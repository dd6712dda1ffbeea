/*
 * Checks the ground other tests stand on: Qt's writable locations lie under the fixture's
 * temporary folder, and a Pod builds its value once and keeps it until the registry is reset or an
 * override replaces it.
 */
#include "base/di/pod.h"
#include "support/temp_dir_fixture.h"

#include <QStandardPaths>

namespace tavirol {
namespace {

using SmokeTest = test::TempDirTest;

TEST_F(SmokeTest, StandardPathsStayInsideTheTemporaryFolder) {
    EXPECT_TRUE(QStandardPaths::writableLocation(QStandardPaths::TempLocation).startsWith(tempPath()));
    EXPECT_TRUE(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).startsWith(tempPath()));
}

TEST(PodTest, CreatesOnceAndResets) {
    int created = 0;
    Pod<int> pod([&] { ++created; return std::make_shared<int>(created); });
    EXPECT_EQ(pod(), 1);
    EXPECT_EQ(pod(), 1);
    PodRegistry::resetAll();
    // The factory returns its own call count, so 2 shows that it ran again after the reset.
    EXPECT_EQ(pod(), 2);
    pod.overrideWith(std::make_shared<int>(42));
    EXPECT_EQ(pod(), 42);
    PodRegistry::resetAll();
}

}  // namespace
}  // namespace tavirol
