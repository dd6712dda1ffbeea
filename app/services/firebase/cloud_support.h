#pragma once
// Small helpers of the cloud-service wrappers: the current stack trace as text, and running
// a task without waiting for it while still logging how it failed.
#include "services/logger/logger_service.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

namespace tavirol::cloud_support {

// The calling thread's stack frames, one per line (the frames' symbols as the C library
// gives them; empty where the platform gives none).
QString currentStackTrace();

// Starts `task` and returns at its first wait; a failure is logged at warning level as
// `failureLine` by `log` and goes no further.
void startDetached(QCoro::Task<void> task, const DevLogger& log, QString failureLine);

}  // namespace tavirol::cloud_support
