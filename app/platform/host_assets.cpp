/*
 * Resolves asset names to paths under one folder; with no folder given it asks Qt for the
 * program's directory, so the QCoreApplication must exist before construction.
 */
#include "platform/host_assets.h"

#include <QCoreApplication>
#include <QDir>

namespace tavirol {

const Pod<HostAssets> hostAssetsPod([] { return std::make_shared<HostAssets>(); });

HostAssets::HostAssets(QString folder)
    : folder_(folder.isEmpty() ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("assets"))
                               : std::move(folder)) {}

QString HostAssets::path(const QString& relativePath) const { return folder_ + QLatin1Char('/') + relativePath; }

}  // namespace tavirol
