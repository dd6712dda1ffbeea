#pragma once
// The application's database for a bench, in a folder of its own: the log file beside it,
// the application's collections, opened and bound as the database service.
#include "main/isar_collections.h"
#include "services/isar/isar_service.h"
#include "services/logger/log_file.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>

namespace tavirol::bench {

inline std::shared_ptr<IsarService> openBenchDatabase(const QString& folder) {
    logFilePod.bind([folder] { return std::make_shared<LogFile>([folder] { return folder; }); });
    auto service = std::make_shared<IsarService>([folder] { return folder; });
    service->setCollections(isarCollections());
    isarServicePod.overrideWith(service);
    QCoro::waitFor(service->init());
    return service;
}

}  // namespace tavirol::bench
