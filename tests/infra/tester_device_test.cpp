/*
 * Checks how a device is recognised as a tester's from two independent sources, a stored mark and
 * the installer store's name, where either one is enough. Fakes for both sources are put in place
 * through provider overrides, and the tests make their reads or writes fail to see that the other
 * source still counts and the failure reaches the log. A new device object is swapped in wherever
 * a test needs one without earlier state.
 */
#include "services/logger/log_file.h"
#include "services/tester/tester_device.h"
#include "support/log_text.h"
#include "support/fake_key_value_store.h"
#include "support/fake_package_info.h"
#include "support/temp_dir_fixture.h"

#include <QFile>

namespace tavirol {
namespace {

using test::logText;

class TesterDeviceTest : public test::TempDirTest {
protected:
    void SetUp() override {
        test::TempDirTest::SetUp();
        store = std::make_shared<test::FakeKeyValueStore>();
        package = std::make_shared<test::FakePackageInfoSource>();
        keyValueStorePod.overrideWith(store);
        packageInfoSourcePod.overrideWith(package);
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the overrides go first, then what the base fixture
        // made.
        PodRegistry::resetAll();
        test::TempDirTest::TearDown();
    }
    // A tester flag that has read nothing yet, in place of the current one.
    static TesterDevice& freshDevice() {
        // The override takes the place of the previous device, so a reference from an earlier call
        // should not be used after this one.
        testerDevicePod.overrideWith(std::make_shared<TesterDevice>());
        return testerDevicePod();
    }
    std::shared_ptr<test::FakeKeyValueStore> store;
    std::shared_ptr<test::FakePackageInfoSource> package;
};

TEST_F(TesterDeviceTest, InstallerStoreContainingTestInAnyCaseMakesATestBuild) {
    struct Case { std::optional<QString> store; bool tester; };
    // "contest" counts because the match is a plain substring search without word boundaries, and
    // a missing store name is no test build.
    const Case cases[] = {{QStringLiteral("com.apple.TestFlight"), true}, {QStringLiteral("contest"), true},
                          {QStringLiteral("TEST"), true},               {QStringLiteral("AppStore"), false},
                          {std::nullopt, false}};
    for (const auto& c : cases) {
        TesterDevice& device = freshDevice();
        package->info.installerStore = c.store;
        QCoro::waitFor(device.init());
        EXPECT_EQ(device.isTester(), c.tester) << c.store.value_or("<none>").toStdString();
    }
}

TEST_F(TesterDeviceTest, StoredMarkIsReadAndFailuresAreLoggedIndependently) {
    // Here the mark is readable and the store name is not, so isTester holds while isTestBuild
    // does not. The second half turns this round.
    store->values.insert(TesterDevice::kTesterPreferenceKey, true);
    package->fail = true;
    testerDevicePod().initSync();
    EXPECT_TRUE(testerDevicePod().isTester());
    EXPECT_FALSE(testerDevicePod().isTestBuild());
    EXPECT_TRUE(logText().contains("Could not read the installer store"));

    TesterDevice& device = freshDevice();
    package->fail = false;
    package->info.installerStore = QStringLiteral("testflight");
    store->failReads = true;
    device.initSync();
    EXPECT_TRUE(device.isTestBuild());
    EXPECT_FALSE(device.isMarkedTester());
    EXPECT_TRUE(logText().contains("Could not read the tester phone flag"));
}

TEST_F(TesterDeviceTest, MarkStoresOnceAndCountsEvenWhenStoringFails) {
    QCoro::waitFor(testerDevicePod().mark());
    EXPECT_TRUE(testerDevicePod().isTester());
    EXPECT_EQ(store->values.value(TesterDevice::kTesterPreferenceKey).toBool(), true);
    EXPECT_EQ(store->writeCount, 1);
    // The log is captured so that the second mark can be shown to add neither a write nor a line.
    const QString afterFirst = logText();
    EXPECT_EQ(afterFirst.count("Tester phone: features still off for others are on here"), 1);
    testerDevicePod().markSync();
    EXPECT_EQ(store->writeCount, 1);
    EXPECT_EQ(logText(), afterFirst);

    TesterDevice& again = freshDevice();
    // The write fails, yet the device counts as a tester for as long as the object lives.
    store->failWrites = true;
    again.markSync();
    EXPECT_TRUE(again.isTester());
    EXPECT_TRUE(logText().contains("Could not save the tester phone flag"));
}

}  // namespace
}  // namespace tavirol
