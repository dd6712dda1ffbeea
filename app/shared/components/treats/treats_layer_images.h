#pragma once
// The one loader of the shop's pictures. QML asks `TreatsLayerImages.source(address)` and
// shows the image source it gives: an "image://treatslayer/..." address served by an image
// provider that fetches through the disk-cached network access, decodes at the size asked
// for, and refuses what it must not load. Only https addresses are fetched (and http on
// 127.0.0.1 for the local backend); a picture larger than 5 MB or slower than 15 s is
// dropped. A refused or failed picture draws nothing.
#include <QObject>
#include <QQuickAsyncImageProvider>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QNetworkAccessManager;
class QQmlEngine;

namespace tavirol {

struct TreatsLayerLimits {
    qint64 maxBytes = 5ll * 1024 * 1024;
    int timeoutMs = 15000;
};

class TreatsLayerImageProvider final : public QQuickAsyncImageProvider {
public:
    static inline const QString kName = QStringLiteral("treatslayer");
    explicit TreatsLayerImageProvider(TreatsLayerLimits limits = {});
    ~TreatsLayerImageProvider() override;
    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;

    // Whether a picture at this address may be fetched at all.
    static bool isAllowed(const QUrl& address);

private:
    TreatsLayerLimits limits_;
    QNetworkAccessManager* network_ = nullptr;  // lives on the interface thread
};

// Puts the image provider on the engine unless it has one; the application does so before
// it loads its first view, so that no picture is asked for before the provider is there.
void installTreatsLayerImages(QQmlEngine* engine);

// The image source of a shop picture, served by TreatsLayerImageProvider: "" for an empty or
// refused address.
QString treatsLayerImageProvider(const QString& address);

class TreatsLayerImages : public QObject {
    Q_OBJECT
    QML_SINGLETON
    QML_ELEMENT
public:
    using QObject::QObject;
    // Installs the image provider on the engine the first time QML reaches the singleton.
    static TreatsLayerImages* create(QQmlEngine* engine, QJSEngine*);
    Q_INVOKABLE QString source(const QString& address) const { return treatsLayerImageProvider(address); }
};

}  // namespace tavirol
