/*
 * Turns a crash report into one JSON object, stamped with the current UTC time, and appends it to
 * a file of JSON lines. A CloudError from the append passes to whoever awaits the task.
 */
#include "platform/crash_reporter.h"

#include "base/time/clock.h"
#include "platform/cloud_common.h"

namespace tavirol {

const Pod<CrashReporter> crashReporterPod;

DesktopCrashReporter::DesktopCrashReporter(std::function<QString()> file) : file_(std::move(file)) {
    // The folder is looked up at each report, so constructing the reporter doesn't call the file
    // system service.
    if (!file_) file_ = [] { return cloud_files::cloudFolder() + QStringLiteral("/crash_reports.jsonl"); };
}

QCoro::Task<void> DesktopCrashReporter::recordError(CrashReport report) {
    Json info = Json::array();
    for (const auto& line : report.information) info.push_back(line.toStdString());
    Json line = Json::object();
    line["at"] = cloud_files::isoUtc(clockPod().now()).toStdString();
    line["fatal"] = report.fatal;
    line["reason"] = report.reason.toStdString();
    line["error"] = report.error.toStdString();
    line["information"] = std::move(info);
    line["stackTrace"] = report.stackTrace.toStdString();
    cloud_files::appendJsonLine(file_(), line);
    co_return;
}

}  // namespace tavirol
