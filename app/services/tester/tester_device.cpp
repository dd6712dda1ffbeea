#include "services/tester/tester_device.h"

#include "platform/key_value_store.h"
#include "platform/package_info.h"
#include "services/logger/logger_service.h"

#include <atomic>

namespace tavirol {

namespace {

std::atomic<bool> testBuild{false};
std::atomic<bool> markedTester{false};

const DevLogger& log() {
    static const DevLogger l(QStringLiteral("tester_device"));
    return l;
}

}  // namespace

void TesterDevice::initSync() {
    try {
        const auto store = packageInfoSourcePod().packageInfo().installerStore.value_or(QString());
        testBuild = store.toLower().contains(QStringLiteral("test"));
    } catch (const std::exception& e) {
        log().error(QStringLiteral("Could not read the installer store"), e);
    } catch (...) {
        log().error(QStringLiteral("Could not read the installer store"), LogError::object(QStringLiteral("unknown error")));
    }
    try {
        markedTester = keyValueStorePod().getBool(kTesterPreferenceKey).value_or(false);
    } catch (const std::exception& e) {
        log().error(QStringLiteral("Could not read the tester phone flag"), e);
    } catch (...) {
        log().error(QStringLiteral("Could not read the tester phone flag"), LogError::object(QStringLiteral("unknown error")));
    }
}

QCoro::Task<void> TesterDevice::init() {
    initSync();
    co_return;
}

bool TesterDevice::isTester() { return testBuild || markedTester; }
bool TesterDevice::isTestBuild() { return testBuild; }
bool TesterDevice::isMarkedTester() { return markedTester; }

void TesterDevice::markSync() {
    if (markedTester.exchange(true)) return;
    try {
        keyValueStorePod().setBool(kTesterPreferenceKey, true);
        log().info(QStringLiteral("Tester phone: features still off for others are on here"));
    } catch (const std::exception& e) {
        log().error(QStringLiteral("Could not save the tester phone flag"), e);
    } catch (...) {
        log().error(QStringLiteral("Could not save the tester phone flag"), LogError::object(QStringLiteral("unknown error")));
    }
}

QCoro::Task<void> TesterDevice::mark() {
    markSync();
    co_return;
}

void TesterDevice::reset() {
    testBuild = false;
    markedTester = false;
}

}  // namespace tavirol
