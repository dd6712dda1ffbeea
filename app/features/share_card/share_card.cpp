/*
 * Draws a QML card inside the running window, turns it into a PNG and hands it to the system's
 * share function with a caption. shareCard leads: it starts the link, has ShareCardPicture preload
 * the pictures and capture the card, then waits for the link, logs the share and passes the bytes
 * to ShareService. The link is made while the card is drawn, so the two waits overlap. If drawing
 * fails, the user sees a toast and nothing is shared. Window, engine and item are held in
 * QPointers because the screen can close during a wait.
 */
#include "features/share_card/share_card.h"

#include "core/theme/asset_paths.h"
#include "services/file_system/file_system_service.h"
#include "services/firebase/analytics_service.h"
#include "services/i18n/i18n_service.h"
#include "services/logger/logger_service.h"
#include "shared/components/toast_service.h"

#include <QBuffer>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItemGrabResult>
#include <QQuickWindow>

namespace tavirol {

namespace {

const DevLogger& pictureLog() {
    static const DevLogger log(QStringLiteral("ShareCardPicture"));
    return log;
}
const DevLogger& shareServiceLog() {
    static const DevLogger log(QStringLiteral("share_service"));
    return log;
}

void showSharingImageError() {
    toastServicePod().showInfoToast(i18nServicePod().translate(QStringLiteral("share_results.toast.error_sharing_image")));
}

}  // namespace

QCoro::Task<bool> ShareCardPicture::preload(QPointer<QQmlEngine> engine, QUrl address) {
    if (address.isLocalFile()) co_return QFileInfo::exists(address.toLocalFile());
    // QFile wants the resource form with a leading colon, so "qrc:/a/b.png" is looked up as
    // ":/a/b.png".
    if (address.scheme() == QLatin1String("qrc")) co_return QFile::exists(QLatin1Char(':') + address.path());
    if (!ShareCardPicture::isFetchable(address) || !engine || !engine->networkAccessManager()) co_return false;
    QNetworkRequest request(address);
    // The 10000 milliseconds limit a stall and not the whole download: the transfer is aborted
    // when no bytes arrive for 10 seconds.
    request.setTransferTimeout(10000);
    QNetworkReply* reply = engine->networkAccessManager()->get(request);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        // The announced total stops an oversized picture early, while the received count covers
        // replies that announce no size, where total is -1. Aborting finishes the reply with an
        // error, so the wait below ends and the result is false.
        if (received > ShareCardPicture::kMaxPictureBytes || total > ShareCardPicture::kMaxPictureBytes) reply->abort();
    });
    co_await qCoro(reply).waitForFinished();
    const bool ok = reply->error() == QNetworkReply::NoError;
    reply->deleteLater();
    co_return ok;
}

QCoro::Task<QList<bool>> ShareCardPicture::preloadAll(QPointer<QQmlEngine> engine, QList<QUrl> addresses) {
    // Every load starts before the first is awaited, so that they run side by side.
    std::vector<QCoro::Task<bool>> loads;
    loads.reserve(addresses.size());
    for (const QUrl& address : addresses) loads.push_back(preload(engine, address));
    QList<bool> loaded;
    loaded.reserve(addresses.size());
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        const bool ok = co_await std::move(loads[std::size_t(i)]);
        // A failed picture is logged and the loop goes on, so the result keeps one entry per
        // address, in the order of the addresses.
        if (!ok) pictureLog().warning(QStringLiteral("A card picture did not load: ") + addresses[i].toString());
        loaded.push_back(ok);
    }
    co_return loaded;
}

namespace {

// Two frames of the window: the card is laid out and drawn once before it is captured.
QCoro::Task<bool> waitFrames(QPointer<QQuickWindow> window, int count) {
    for (int i = 0; i < count; ++i) {
        if (!window) co_return false;
        // An idle window draws no new frames, so without this request frameSwapped might not
        // arrive and the wait would hang.
        window->update();
        co_await qCoro(window.data(), &QQuickWindow::frameSwapped);
    }
    co_return bool(window);
}

}  // namespace

QList<QUrl> ShareCardView::images() const {
    QList<QUrl> out{QUrl::fromLocalFile(assetFile(webp(AssetImagePath::appLauncherIcon)))};
    // The flag is added only for a language that has a country; the launcher icon comes first in
    // either case.
    if (const auto country = language.countryCode())
        out.push_back(QUrl::fromLocalFile(assetFile(AssetPath::assets.flagPng(*country))));
    out.append(pictures);
    return out;
}

// Plain http is accepted only from the device itself, by the name localhost or a loopback host
// such as ::1, and https from any host. Local files and resources give false here, which is why
// preload handles them before asking.
bool ShareCardPicture::isFetchable(const QUrl& address) {
    if (!address.isValid()) return false;
    if (address.scheme() == QLatin1String("https")) return true;
    if (address.scheme() != QLatin1String("http")) return false;
    const QHostAddress host(address.host());
    return address.host() == QLatin1String("localhost") || (!host.isNull() && host.isLoopback());
}

QCoro::Task<std::optional<QByteArray>> ShareCardPicture::draw(QPointer<QQuickItem> context, ShareCardView card) {
    if (!context || !context->window()) co_return std::nullopt;
    QPointer<QQmlEngine> engine = qmlEngine(context);
    if (!engine) co_return std::nullopt;
    {
        auto loading = preloadAll(engine, card.images());
        // The list of results is ignored on purpose of completeness: a card with a missing picture
        // is still drawn.
        co_await std::move(loading);
    }
    // The screen may have closed while the pictures loaded, so everything checked above is checked
    // again.
    if (!context || !context->window() || !engine) co_return std::nullopt;
    QPointer<QQuickWindow> window = context->window();
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/Tavirol/") + card.qmlFile));
    if (!component.isReady()) {
        pictureLog().error(QStringLiteral("Failed to draw the share card"), LogError(component.errorString()));
        co_return std::nullopt;
    }
    QVariantMap properties = card.properties;
    properties.insert(QStringLiteral("language"), card.language.toVariant());
    std::unique_ptr<QObject> created(component.createWithInitialProperties(properties));
    QPointer<QQuickItem> item = qobject_cast<QQuickItem*>(created.get());
    if (!item) {
        pictureLog().error(QStringLiteral("Failed to draw the share card"), LogError(component.errorString()));
        co_return std::nullopt;
    }
    // This sets the visual parent, which makes the window draw the card but does not own it;
    // "created" remains the owner and has to live until the capture is over.
    item->setParentItem(window->contentItem());
    item->setX(kLeft);
    item->setY(0);
    // A disabled item takes no mouse, touch or key input, so the temporary card does not get in
    // the user's way.
    item->setEnabled(false);
    std::optional<QByteArray> bytes;
    try {
        auto waiting = waitFrames(window, 2);
        const bool drawn = co_await std::move(waiting);
        if (drawn && item && item->width() > 0 && item->height() > 0) {
            // The capture is larger than the item by the pixel ratio: at a ratio of 3, a 360 by
            // 640 card would become 1080 by 1920.
            const QSize target(qRound(item->width() * kPixelRatio), qRound(item->height() * kPixelRatio));
            QSharedPointer<QQuickItemGrabResult> grab = item->grabToImage(target);
            if (grab) {
                // The capture is asynchronous, and its image is valid only after ready; the shared
                // pointer must be held until then.
                co_await qCoro(grab.data(), &QQuickItemGrabResult::ready);
                QImage image = grab->image();
                QByteArray png;
                QBuffer buffer(&png);
                if (buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG")) bytes = std::move(png);
                image = QImage();
            }
        }
        if (!bytes) pictureLog().error(QStringLiteral("Failed to draw the share card"));
    } catch (const std::exception& e) {
        pictureLog().error(QStringLiteral("Failed to draw the share card"), LogError(e));
        bytes.reset();
    }
    created.reset();  // the card leaves the overlay on every path
    co_return bytes;
}

QCoro::Task<void> ShareService::shareImage(QByteArray bytes, QString text) {
    QString path;
    try {
        auto folder = fileSystemServicePod().getAppTemporaryDirectory();
        const QString directory = co_await std::move(folder);
        path = directory + QLatin1Char('/') + kFileName;
        QFile file(path);
        // Truncate replaces what an earlier share may have left under the same name, and a newly
        // created file is readable and writable by its owner only. A short write counts as a
        // failure like a failed open.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, QFile::ReadOwner | QFile::WriteOwner) ||
            file.write(bytes) != bytes.size())
            throw AppError(QStringLiteral("Cannot write ") + path);
        // Closing flushes the buffered bytes, so the file is complete before its path is handed
        // on.
        file.close();
        auto sharing = fileSystemServicePod().shareFile(path, kSubject, text);
        co_await std::move(sharing);
    } catch (const std::exception& e) {
        shareServiceLog().error(QStringLiteral("Failed to share the picture"), LogError(e));
        showSharingImageError();
    }
    // This runs after success and failure alike, which is why path is declared outside the try. It
    // stays empty if the directory could not be obtained, and then there is nothing to remove.
    if (!path.isEmpty() && QFile::exists(path) && QFile::remove(path))
        shareServiceLog().info(QStringLiteral("Temporary file deleted: ") + path);
}

QString composeShareCaption(const QString& text, const QString& flagEmoji, const QString& joinLine) {
    const QString first = flagEmoji.isEmpty() ? text : text + QLatin1Char(' ') + flagEmoji;
    return first + QLatin1Char('\n') + joinLine;
}

// The shared outcome lets a caller start the link before calling shareCard and pass it in.
PendingShareLink startShareLink(QCoro::Task<QString> link) {
    auto outcome = std::make_shared<SharedOutcome<QString>>();
    shareTask(std::move(link), outcome);
    return outcome;
}

QCoro::Task<void> shareCard(QPointer<QQuickItem> context, QString text, ShareCardView card, ShareCardSpot spot,
                            PendingShareLink link) {
    if (!link) link = startShareLink(ShareCardLink::create(spot));
    // The language is copied first because the card is moved into draw on the next line, and the
    // caption still needs the flag.
    const ShareCardLanguage language = card.language;
    auto drawing = ShareCardPicture::draw(context, std::move(card));
    const std::optional<QByteArray> bytes = co_await std::move(drawing);
    if (!bytes) {
        showSharingImageError();
        co_return;
    }
    auto waiting = awaitShared(link);
    const QString address = co_await std::move(waiting);
    const QString join = i18nServicePod().translate(QStringLiteral("share_card.caption.join"), {address});
    const QString caption = composeShareCaption(text, language.flagEmoji(), join);
    try {
        // The event is logged before the share sheet opens, so it counts attempts and not
        // completed shares. A failure here is just logged and the sharing goes on.
        auto logging = analyticsServicePod().logShare(QStringLiteral("share_card"), ShareCardSpots::id(spot),
                                                      QStringLiteral("share_sheet"));
        co_await std::move(logging);
    } catch (const std::exception& e) {
        shareServiceLog().warning(QStringLiteral("Failed to log the share"), LogError(e));
    }
    auto sharing = ShareService::shareImage(*bytes, caption);
    co_await std::move(sharing);
}

}  // namespace tavirol
