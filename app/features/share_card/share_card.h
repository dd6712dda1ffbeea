#pragma once
// Share cards: a card view of the module drawn off-screen into a PNG picture
// (ShareCardPicture), the caption with the card's language flag and a short link, and the
// hand-over to the platform share sheet (ShareService).
#include "base/async/with_timeout.h"
#include "features/share_card/share_card_data.h"
#include "features/share_card/share_links.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace tavirol {

// A card to draw: a QML file of the module that lays itself out at a fixed size of its own,
// its properties, its language chip, and the pictures it draws besides the frame's.
struct ShareCardView {
    QString qmlFile;  // inside the module: "features/share_card/StreakShareCard.qml"
    QVariantMap properties;
    ShareCardLanguage language;
    QList<QUrl> pictures;

    // The frame's images (the launcher icon, the flag when the language has a country)
    // followed by the card's pictures: all of them load before the card is drawn.
    QList<QUrl> images() const;
};

class ShareCardPicture {
public:
    static constexpr double kLeft = -720;
    static constexpr double kPixelRatio = 3.0;
    static constexpr qint64 kMaxPictureBytes = 8 * 1024 * 1024;

    // Loads the card's images side by side, places the card at its own size at (-720, 0) in the window's
    // overlay, waits two frames, renders it at 3 times its size and gives the PNG bytes; the
    // card is removed on every path. None when the context is gone or drawing failed
    // ("ShareCardPicture").
    static QCoro::Task<std::optional<QByteArray>> draw(QPointer<QQuickItem> context, ShareCardView card);

    // Whether a picture from this address may be fetched: https, or http to this machine;
    // local files and the module's own resources always.
    static bool isFetchable(const QUrl& address);
    // Loads a picture into the engine's (caching) network access; false when it is refused,
    // fails or is larger than the cap. Local files and resources only need to exist.
    static QCoro::Task<bool> preload(QPointer<QQmlEngine> engine, QUrl address);
    // Loads all the addresses at once (each as `preload`); whether each loaded, in order.
    static QCoro::Task<QList<bool>> preloadAll(QPointer<QQmlEngine> engine, QList<QUrl> addresses);
};

class ShareService {
public:
    static inline const QString kFileName = QStringLiteral("tavirol.png");
    static inline const QString kSubject = QStringLiteral("Tavirol");
    // Writes the bytes to "tavirol.png" in the temporary folder, shares it with the text and
    // deletes it after; a failure shows "share_results.toast.error_sharing_image"
    // ("share_service").
    static QCoro::Task<void> shareImage(QByteArray bytes, QString text);
};

// The caption: the text, then " " and the flag when there is one; a line break; the join
// line.
QString composeShareCaption(const QString& text, const QString& flagEmoji, const QString& joinLine);

// A link requested early and awaited when the caption is composed.
using PendingShareLink = std::shared_ptr<SharedOutcome<QString>>;
PendingShareLink startShareLink(QCoro::Task<QString> link);

// Draws the card and shares it with the caption and the link (the card link of the spot
// when none is pending). A card that cannot be drawn shows
// "share_results.toast.error_sharing_image".
QCoro::Task<void> shareCard(QPointer<QQuickItem> context, QString text, ShareCardView card, ShareCardSpot spot,
                            PendingShareLink link = nullptr);

}  // namespace tavirol
