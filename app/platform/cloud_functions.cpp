/*
 * Serves one callable on the desktop by writing its payload to a new JSON file; other names throw.
 * The work is done without suspending, and success yields a null Json. The folder function is
 * asked at each accepted call, not at construction.
 */
#include "platform/cloud_functions.h"

#include "base/time/clock.h"
#include "platform/cloud_common.h"

#include <QDir>
#include <QSaveFile>
#include <QUuid>

namespace tavirol {

const Pod<CloudFunctions> cloudFunctionsPod;

DesktopCloudFunctions::DesktopCloudFunctions(std::function<QString()> feedbackFolder)
    : feedbackFolder_(std::move(feedbackFolder)) {
    if (!feedbackFolder_) feedbackFolder_ = [] { return cloud_files::cloudFolder() + QStringLiteral("/feedback"); };
}

QCoro::Task<Json> DesktopCloudFunctions::call(QString name, Json data) {
    if (name != QLatin1String("receiveUserFeedback"))
        throw CloudError(QStringLiteral("unavailable"), QStringLiteral("the callable ") + name + QStringLiteral(" is not served on this machine"));
    const QString folder = feedbackFolder_();
    QDir().mkpath(folder);
    // Sorted by time, never overwritten.
    const QString stamp = clockPod().now().toUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    QSaveFile file(folder + QLatin1Char('/') + stamp + QLatin1Char('-') +
                   QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".json"));
    Json record = Json::object();
    record["callable"] = name.toStdString();
    record["data"] = data;
    const std::string text = record.dump(2);
    // QSaveFile puts the data under its final name only at commit(), so a failure leaves no
    // half-written feedback there. The chain stops at the first failing step, so a short write is
    // not committed.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), qint64(text.size())) != qint64(text.size()) ||
        !file.commit())
        throw CloudError(QStringLiteral("internal"), QStringLiteral("could not keep the feedback"));
    co_return Json();
}

}  // namespace tavirol
