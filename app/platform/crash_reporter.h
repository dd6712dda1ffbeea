#pragma once
// The crash reporter: records an error with its stack trace, a reason, information lines
// and the fatal flag. The desktop appends one JSON line per report to
// "cloud/crash_reports.jsonl" in the support folder.
#include "base/di/pod.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>

namespace tavirol {

struct CrashReport {
    QString error;       // the error's text form
    QString stackTrace;
    QString reason;
    QStringList information;
    bool fatal = false;
    bool operator==(const CrashReport&) const = default;
};

class CrashReporter {
public:
    virtual ~CrashReporter() = default;
    virtual QCoro::Task<void> recordError(CrashReport report) = 0;
};

class DesktopCrashReporter final : public CrashReporter {
public:
    explicit DesktopCrashReporter(std::function<QString()> file = {});
    QCoro::Task<void> recordError(CrashReport report) override;

private:
    std::function<QString()> file_;
};

extern const Pod<CrashReporter> crashReporterPod;

}  // namespace tavirol
