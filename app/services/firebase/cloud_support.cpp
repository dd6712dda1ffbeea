/*
 * Formats the current call stack, and runs a task unattended by wrapping it in a coroutine that
 * catches and logs its failure.
 */
#include "services/firebase/cloud_support.h"

#include <execinfo.h>

#include <cstdlib>

namespace tavirol::cloud_support {

QString currentStackTrace() {
    void* frames[48];
    const int count = ::backtrace(frames, 48);
    char** symbols = ::backtrace_symbols(frames, count);
    if (!symbols) return {};
    QStringList lines;
    // Frame 0 is this function itself, so the list starts at 1 and numbers the caller #0.
    for (int i = 1; i < count; ++i) lines.append(QStringLiteral("#%1 %2").arg(i - 1).arg(QString::fromLocal8Bit(symbols[i])));
    std::free(symbols);
    return lines.join(QLatin1Char('\n'));
}

namespace {
// Parameters are taken by value: the coroutine may outlive the caller's objects.
QCoro::Task<void> guarded(QCoro::Task<void> task, DevLogger log, QString failureLine) {
    try {
        co_await task;
    } catch (const std::exception& e) {
        log.warning(failureLine, e);
    } catch (...) {
        log.warning(failureLine);
    }
}
}  // namespace

void startDetached(QCoro::Task<void> task, const DevLogger& log, QString failureLine) {
    // The task object may go: the coroutine runs on to its end and then frees itself.
    auto running = guarded(std::move(task), log, std::move(failureLine));
}

}  // namespace tavirol::cloud_support
