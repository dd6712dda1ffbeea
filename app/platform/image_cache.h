#pragma once
// The cache of network pictures: the network access that the view engine loads images
// through keeps the answers on disk (QNetworkDiskCache) and answers from there first, so
// pictures seen once show again without the network.
#include <QNetworkAccessManager>
#include <QString>

namespace tavirol {

struct ImageCacheOptions {
    QString folder;                          // where the cached answers live
    qint64 maximumBytes = 100ll * 1024 * 1024;
};

// A network access manager that caches on disk and prefers the cache.
QNetworkAccessManager* makeCachingNetworkAccessManager(const ImageCacheOptions& options, QObject* parent);

}  // namespace tavirol
