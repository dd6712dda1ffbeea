/*
 * Builds a network access manager with a disk cache, and can plant a picture in such a cache as if
 * it had been downloaded. Planting goes through a short-lived QNetworkDiskCache of its own. The
 * picture is found later only if the manager uses the same folder and the request has the same
 * address.
 */
#include "platform/image_cache.h"

#include "services/file_system/file_system_service.h"

#include <QDateTime>
#include <QDir>
#include <QNetworkDiskCache>
#include <QNetworkRequest>

namespace tavirol {

namespace {

// Every request may be answered from the cache; a stale or missing entry goes to the network.
class CachingNetworkAccessManager final : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override {
        QNetworkRequest cached(request);
        // The request is const, so the attribute goes on a copy. Other operations, such as a POST,
        // keep the caller's cache setting.
        if (op == GetOperation)
            cached.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
        return QNetworkAccessManager::createRequest(op, cached, data);
    }
};

}  // namespace

QNetworkAccessManager* makeCachingNetworkAccessManager(const ImageCacheOptions& options, QObject* parent) {
    auto* manager = new CachingNetworkAccessManager(parent);
    // The cache is a child of the manager and goes with it; the manager belongs to `parent`, or to
    // the caller when that is null.
    auto* cache = new QNetworkDiskCache(manager);
    cache->setCacheDirectory(options.folder);
    cache->setMaximumCacheSize(options.maximumBytes);
    manager->setCache(cache);
    return manager;
}

QString defaultImageCacheFolder() {
    return QDir(fileSystemServicePod().appTemporaryDirectory()).filePath(QStringLiteral("image_cache"));
}

bool putInImageCache(const ImageCacheOptions& options, const QUrl& address, const QByteArray& bytes, QString* error) {
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (!address.isValid() || address.isRelative()) return fail(QStringLiteral("not an address: ") + address.toString());
    QNetworkDiskCache cache;
    cache.setCacheDirectory(options.folder);
    cache.setMaximumCacheSize(options.maximumBytes);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QNetworkCacheMetaData meta;
    meta.setUrl(address);
    meta.setSaveToDisk(true);
    meta.setLastModified(now);
    meta.setExpirationDate(now.addYears(1));
    meta.setRawHeaders({{"Content-Type", "image/jpeg"}, {"Content-Length", QByteArray::number(bytes.size())}});
    meta.setAttributes({{QNetworkRequest::HttpStatusCodeAttribute, 200},
                        {QNetworkRequest::HttpReasonPhraseAttribute, QByteArray("OK")}});
    // prepare gives a null device when it refuses the entry, and it reads Content-Length to turn
    // away bodies too big for the cache limit.
    QIODevice* device = cache.prepare(meta);
    if (!device) return fail(QStringLiteral("the cache at ") + options.folder + QStringLiteral(" refused the entry"));
    if (device->write(bytes) != bytes.size()) {
        // Cancels the entry that prepare began, since its body is incomplete.
        cache.remove(address);
        return fail(QStringLiteral("could not write the cache entry"));
    }
    // The entry can be found only after insert, which hands the device back to the cache; it must
    // not be used afterwards.
    cache.insert(device);
    return true;
}

}  // namespace tavirol
