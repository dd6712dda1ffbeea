#pragma once
// The cache of network pictures: the network access that the view engine loads images
// through keeps the answers on disk (QNetworkDiskCache) and answers from there first, so
// pictures seen once show again without the network.
#include <QByteArray>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

namespace tavirol {

struct ImageCacheOptions {
    QString folder;                          // where the cached answers live
    qint64 maximumBytes = 100ll * 1024 * 1024;
};

// A network access manager that caches on disk and prefers the cache.
QNetworkAccessManager* makeCachingNetworkAccessManager(const ImageCacheOptions& options, QObject* parent);

// The application's cache folder: "image_cache" in the temporary folder.
QString defaultImageCacheFolder();

// Stores `bytes` as the cached answer (a JPEG, status 200) for `address` in the cache at
// `folder`, so that the picture shows without a download. False, with the reason in
// `error`, when the cache cannot take it.
bool putInImageCache(const ImageCacheOptions& options, const QUrl& address, const QByteArray& bytes,
                     QString* error = nullptr);

}  // namespace tavirol
