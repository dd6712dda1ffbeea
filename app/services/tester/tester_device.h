#pragma once
// The tester flag: this installation counts as a tester when it is a test build (the
// installer store's text contains "test" in any letter case) or when the debug menu has
// marked it. The mark is the preference "ui_language_tester_device" and is never cleared.
#include "base/di/pod.h"

#include <QCoroTask>
#include <QString>
#include <atomic>

namespace tavirol {

class TesterDevice {
public:
    static inline const QString kTesterPreferenceKey = QStringLiteral("ui_language_tester_device");

    // Reads the installer store and the stored mark. Never throws; failures are logged.
    QCoro::Task<void> init();
    void initSync();

    bool isTester() const;
    bool isTestBuild() const;
    bool isMarkedTester() const;

    // Marks this installation as a tester; the mark counts at once, even when storing it
    // fails. A second call in the same run does nothing.
    QCoro::Task<void> mark();
    void markSync();

private:
    std::atomic<bool> testBuild_{false};
    std::atomic<bool> markedTester_{false};
};

extern const Pod<TesterDevice> testerDevicePod;

}  // namespace tavirol
