#pragma once
// Gives the view engine its network access: pictures loaded by address go through the disk
// cache of the platform's image cache (a folder under the temporary folder).
#include <QQmlNetworkAccessManagerFactory>
#include <QString>

namespace tavirol {

class ImageCacheNetworkFactory final : public QQmlNetworkAccessManagerFactory {
public:
    explicit ImageCacheNetworkFactory(QString folder) : folder_(std::move(folder)) {}
    // The folder under the application's temporary folder.
    static QString defaultFolder();
    QNetworkAccessManager* create(QObject* parent) override;

private:
    QString folder_;
};

}  // namespace tavirol
