#include "shared/components/treats/treats_layer_images.h"

#include "platform/image_cache.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QHostAddress>
#include <QImageReader>
#include <QNetworkReply>
#include <QQmlEngine>
#include <QThread>
#include <QTimer>

namespace tavirol {

namespace {

// One picture's fetch. It lives on the interface thread, where its network reply runs.
class TreatsLayerResponse final : public QQuickImageResponse {
public:
    // The engine may ask for pictures from a loader thread, but the reply and timer need the
    // thread of the network manager. The move works only because the object has no parent and is
    // still on the thread that created it.
    TreatsLayerResponse() { moveToThread(QCoreApplication::instance()->thread()); }

    void start(QNetworkAccessManager* network, QUrl address, QSize requested, TreatsLayerLimits limits) {
        requested_ = requested;
        if (!network || !TreatsLayerImageProvider::isAllowed(address)) {
            finish(QString());
            return;
        }
        QNetworkRequest request(address);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
        request.setTransferTimeout(limits.timeoutMs);
        reply_ = network->get(request);
        reply_->setParent(this);
        // The transfer timeout above restarts whenever bytes arrive, so a slow trickle could
        // outlast it. This timer limits the whole fetch instead.
        QTimer::singleShot(limits.timeoutMs, this, [this] {
            if (reply_ && reply_->isRunning()) reply_->abort();
        });
        connect(reply_, &QNetworkReply::downloadProgress, this, [this, limits](qint64 received, qint64 total) {
            // The total is -1 when the server gives no length, so the bytes received are checked
            // as well. The flag must be set before abort(), which emits finished at once and runs
            // the handler below.
            if (received > limits.maxBytes || total > limits.maxBytes) {
                tooLarge_ = true;
                reply_->abort();
            }
        });
        connect(reply_, &QNetworkReply::finished, this, [this] {
            if (tooLarge_ || reply_->error() != QNetworkReply::NoError) {
                finish(tooLarge_ ? QStringLiteral("too large") : reply_->errorString());
                return;
            }
            const QByteArray bytes = reply_->readAll();
            QBuffer buffer;
            buffer.setData(bytes);
            QImageReader reader(&buffer);
            // A side of zero or less is derived from the picture's own proportions: 200x0 asked of
            // an 800x400 picture becomes 200x100. With neither side given, the picture is decoded
            // at its natural size.
            if (requested_.width() > 0 || requested_.height() > 0) {
                const QSize natural = reader.size();
                QSize target = requested_;
                if (natural.isValid()) {
                    if (target.width() <= 0) target.setWidth(natural.width() * target.height() / std::max(1, natural.height()));
                    if (target.height() <= 0) target.setHeight(natural.height() * target.width() / std::max(1, natural.width()));
                }
                if (target.width() > 0 && target.height() > 0) reader.setScaledSize(target);
            }
            image_ = reader.read();
            finish(image_.isNull() ? reader.errorString() : QString());
        });
    }

    QQuickTextureFactory* textureFactory() const override { return QQuickTextureFactory::textureFactoryForImage(image_); }
    QString errorString() const override { return error_; }
    // May be called from another thread, so the abort is posted to the reply's own thread. It then
    // passes through the finished handler, and the engine still gets its signal.
    void cancel() override {
        QMetaObject::invokeMethod(this, [this] {
            if (reply_ && reply_->isRunning()) reply_->abort();
        });
    }

private:
    void finish(const QString& error) {
        if (done_) return;
        done_ = true;
        error_ = error;
        emit finished();
    }

    QNetworkReply* reply_ = nullptr;
    QSize requested_;
    QImage image_;
    QString error_;
    bool tooLarge_ = false;
    bool done_ = false;
};

}  // namespace

TreatsLayerImageProvider::TreatsLayerImageProvider(TreatsLayerLimits limits) : limits_(limits) {
    ImageCacheOptions options;
    options.folder = defaultImageCacheFolder();
    network_ = makeCachingNetworkAccessManager(options, nullptr);
}

TreatsLayerImageProvider::~TreatsLayerImageProvider() {
    // The manager has no parent, so it is released here, and by its own thread's event loop
    // because the provider may be destroyed on another thread.
    if (network_) network_->deleteLater();
}

bool TreatsLayerImageProvider::isAllowed(const QUrl& address) {
    if (!address.isValid() || address.host().isEmpty()) return false;
    // The scheme and host are compared exactly, so plain http to "localhost" is refused.
    if (address.scheme() == QLatin1String("https")) return true;
    return address.scheme() == QLatin1String("http") && address.host() == QLatin1String("127.0.0.1");
}

QQuickImageResponse* TreatsLayerImageProvider::requestImageResponse(const QString& id, const QSize& requestedSize) {
    auto* response = new TreatsLayerResponse();
    const QUrl address(QUrl::fromPercentEncoding(id.toUtf8()));
    // The lambda carries copies of the limits and the network pointer, so start() reads no field
    // of the provider from the interface thread.
    QMetaObject::invokeMethod(response, [response, network = network_, address, requestedSize, limits = limits_] {
        response->start(network, address, requestedSize, limits);
    }, Qt::QueuedConnection);
    return response;
}

QString treatsLayerImageProvider(const QString& address) {
    if (address.isEmpty() || !TreatsLayerImageProvider::isAllowed(QUrl(address))) return {};
    return QStringLiteral("image://") + TreatsLayerImageProvider::kName + QLatin1Char('/') +
           QString::fromLatin1(QUrl::toPercentEncoding(address));
}

void installTreatsLayerImages(QQmlEngine* engine) {
    // The engine takes ownership of the provider it is given.
    if (engine && !engine->imageProvider(TreatsLayerImageProvider::kName))
        engine->addImageProvider(TreatsLayerImageProvider::kName, new TreatsLayerImageProvider());
}

TreatsLayerImages* TreatsLayerImages::create(QQmlEngine* engine, QJSEngine*) {
    installTreatsLayerImages(engine);
    return new TreatsLayerImages();
}

}  // namespace tavirol
