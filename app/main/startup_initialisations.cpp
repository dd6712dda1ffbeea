#include "main/startup_initialisations.h"

#include "services/branch_io/branch_io_service.h"
#include "services/firebase/firebase_service.h"
#include "services/i18n/i18n_service.h"
#include "services/isar/isar_service.h"
#include "services/logger/logger_service.h"
#include "services/tester/tester_device.h"
#include "shared/services/word_pictures/word_picture_files.h"

#include <QCoroFuture>
#include <functional>
#include <vector>

namespace tavirol {

namespace {

using Initialisation = std::function<QCoro::Task<void>()>;

// Runs one initialisation and logs a failure instead of passing it on.
QCoro::Task<void> guarded(QString name, Initialisation init) {
    try {
        co_await init();
    } catch (const std::exception& e) {
        DevLogger::root().error(QStringLiteral("start-up step failed: ") + name, e);
    }
}

std::vector<std::pair<QString, Initialisation>> initialisations() {
    return {
        {QStringLiteral("tester device"), [] { return testerDevicePod().init(); }},
        // The cloud start; it starts the push set-up without waiting for it.
        {QStringLiteral("firebase"), [] { return firebaseServicePod().init(); }},
        {QStringLiteral("isar"), [] { return isarServicePod().init(); }},
        {QStringLiteral("i18n"), [] { return i18nServicePod().init(); }},
        // The link-attribution service: link data for every start and opened link.
        {QStringLiteral("branch io"), [] { return branchIoServicePod().init(); }},
        {QStringLiteral("word pictures"), [] { return wordPictureFilesPod().init(); }},
    };
}

}  // namespace

QCoro::Task<void> runStartupInitialisations() {
    // Started together, awaited together.
    std::vector<QCoro::Task<void>> running;
    for (auto& [name, init] : initialisations()) running.push_back(guarded(name, init));
    for (auto& task : running) co_await task;
}

}  // namespace tavirol
