/*
 * Gives the desktop cloud layers a common folder, a check on names used in paths, a writer of JSON
 * lines and a timestamp format. Failures surface as CloudError: "invalid-argument" for a bad name,
 * "unavailable" for a file that can't be opened or written.
 */
#include "platform/cloud_common.h"

#include "services/file_system/file_system_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tavirol::cloud_files {

QString cloudFolder() { return fileSystemServicePod().appSupportDirectory() + QStringLiteral("/cloud"); }

// Two dots are refused anywhere in the name, so "a..b" fails while "a.b" passes.
bool isSinglePathSegment(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".")) return false;
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QStringLiteral("..")) &&
           !name.contains(QChar(u'\0'));
}

void requireSinglePathSegment(const QString& name, const char* what) {
    if (!isSinglePathSegment(name))
        throw CloudError(QStringLiteral("invalid-argument"),
                         QString::fromUtf8(what) + QStringLiteral(" must be one path segment"));
}

void appendJsonLine(const QString& filePath, const Json& line) {
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    QFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw CloudError(QStringLiteral("unavailable"), QStringLiteral("could not write ") + filePath);
    // Line breaks inside strings come out of dump() escaped, so a record stays on one line.
    const std::string text = line.dump() + "\n";
    if (file.write(text.data(), qint64(text.size())) != qint64(text.size()))
        throw CloudError(QStringLiteral("unavailable"), QStringLiteral("could not write ") + filePath);
}

QString isoUtc(Instant instant) {
    const std::int64_t micros = instant.micros;
    std::int64_t sub = micros % Instant::kMicrosPerMilli;
    // The remainder of a negative count is negative in C++; this moves -1 to 999. Padding below
    // then writes 7 as "007".
    if (sub < 0) sub += Instant::kMicrosPerMilli;
    QString text = instant.toUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (sub != 0) text += QStringLiteral("%1").arg(sub, 3, 10, QLatin1Char('0'));
    return text + QLatin1Char('Z');
}

}  // namespace tavirol::cloud_files
