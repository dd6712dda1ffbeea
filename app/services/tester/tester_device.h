#pragma once
// The tester flag: this installation counts as a tester when it is a test build (the
// installer store's text contains "test" in any letter case) or when the debug menu has
// marked it. The mark is the preference "ui_language_tester_device" and is never cleared.
#include <QCoroTask>
#include <QString>

namespace tavirol {

class TesterDevice {
public:
    static inline const QString kTesterPreferenceKey = QStringLiteral("ui_language_tester_device");

    // Reads the installer store and the stored mark. Never throws; failures are logged.
    static QCoro::Task<void> init();
    static void initSync();

    static bool isTester();
    static bool isTestBuild();
    static bool isMarkedTester();

    // Marks this installation as a tester; the mark counts at once, even when storing it
    // fails. A second call in the same run does nothing.
    static QCoro::Task<void> mark();
    static void markSync();

    // Forgets the in-memory flags (tests).
    static void reset();
};

}  // namespace tavirol
