/*
 * Keeps two independent atomic flags that decide whether this installation counts as a tester.
 * initSync fills one from the installer store's text and the other from the stored preference, and
 * markSync raises the second. The coroutine forms do the same work before their first suspension
 * point. Until one of these has run, both flags read false.
 */
#include "services/tester/tester_device.h"

#include "platform/key_value_store.h"
#include "platform/package_info.h"
#include "services/logger/logger_service.h"

namespace tavirol {

namespace {

const DevLogger& testerDeviceLog() {
    static const DevLogger l(QStringLiteral("tester_device"));
    return l;
}

}  // namespace

const Pod<TesterDevice> testerDevicePod([] { return std::make_shared<TesterDevice>(); });

void TesterDevice::initSync() {
    try {
        // An absent store becomes an empty text and gives false; a text such as "Beta-TEST" is
        // lower-cased first and gives true.
        const auto store = packageInfoSourcePod().packageInfo().installerStore.value_or(QString());
        testBuild_ = store.toLower().contains(QStringLiteral("test"));
    } catch (const std::exception& e) {
        testerDeviceLog().error(QStringLiteral("Could not read the installer store"), e);
    } catch (...) {
        testerDeviceLog().error(QStringLiteral("Could not read the installer store"), LogError::object(QStringLiteral("unknown error")));
    }
    // A separate try, so that a failure with the store above still lets the mark be read. A failed
    // read leaves the flag at its earlier value.
    try {
        markedTester_ = keyValueStorePod().getBool(kTesterPreferenceKey).value_or(false);
    } catch (const std::exception& e) {
        testerDeviceLog().error(QStringLiteral("Could not read the tester phone flag"), e);
    } catch (...) {
        testerDeviceLog().error(QStringLiteral("Could not read the tester phone flag"), LogError::object(QStringLiteral("unknown error")));
    }
}

QCoro::Task<void> TesterDevice::init() {
    initSync();
    co_return;
}

bool TesterDevice::isTester() const { return testBuild_ || markedTester_; }
bool TesterDevice::isTestBuild() const { return testBuild_; }
bool TesterDevice::isMarkedTester() const { return markedTester_; }

void TesterDevice::markSync() {
    // Raises the flag and fetches its old value in one atomic step, so of several simultaneous
    // calls just one goes on to write the preference.
    if (markedTester_.exchange(true)) return;
    try {
        keyValueStorePod().setBool(kTesterPreferenceKey, true);
        testerDeviceLog().info(QStringLiteral("Tester phone: features still off for others are on here"));
    } catch (const std::exception& e) {
        testerDeviceLog().error(QStringLiteral("Could not save the tester phone flag"), e);
    } catch (...) {
        testerDeviceLog().error(QStringLiteral("Could not save the tester phone flag"), LogError::object(QStringLiteral("unknown error")));
    }
}

QCoro::Task<void> TesterDevice::mark() {
    markSync();
    co_return;
}

}  // namespace tavirol
