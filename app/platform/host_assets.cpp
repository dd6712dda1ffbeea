#include "platform/host_assets.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>

namespace tavirol {

namespace {
QMutex& folderMutex() {
    static QMutex m;
    return m;
}
QString& folderValue() {
    static QString f;
    return f;
}
}  // namespace

QString hostAssetsFolder() {
    {
        QMutexLocker lock(&folderMutex());
        if (!folderValue().isEmpty()) return folderValue();
    }
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("assets"));
}

void setHostAssetsFolder(const QString& folder) {
    QMutexLocker lock(&folderMutex());
    folderValue() = folder;
}

QString hostAssetPath(const QString& relativePath) {
    return hostAssetsFolder() + QLatin1Char('/') + relativePath;
}

}  // namespace tavirol
