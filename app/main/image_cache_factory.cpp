/*
 * Builds network managers that cache in the folder fixed at construction; defaultFolder() supplies
 * the usual one for the caller to pass.
 */
#include "main/image_cache_factory.h"

#include "platform/image_cache.h"
#include "services/file_system/file_system_service.h"

#include <QDir>

namespace tavirol {

QString ImageCacheNetworkFactory::defaultFolder() {
    return defaultImageCacheFolder();
}

QNetworkAccessManager* ImageCacheNetworkFactory::create(QObject* parent) {
    return makeCachingNetworkAccessManager(ImageCacheOptions{folder_}, parent);
}

}  // namespace tavirol
