#include "platform/image_cache.h"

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
        if (op == GetOperation)
            cached.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
        return QNetworkAccessManager::createRequest(op, cached, data);
    }
};

}  // namespace

QNetworkAccessManager* makeCachingNetworkAccessManager(const ImageCacheOptions& options, QObject* parent) {
    auto* manager = new CachingNetworkAccessManager(parent);
    auto* cache = new QNetworkDiskCache(manager);
    cache->setCacheDirectory(options.folder);
    cache->setMaximumCacheSize(options.maximumBytes);
    manager->setCache(cache);
    return manager;
}

}  // namespace tavirol
