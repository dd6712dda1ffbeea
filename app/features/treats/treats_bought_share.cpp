/*
 * Shares a bought item as a picture card. A grab of the on-screen item is saved to a temporary
 * file, the card is built around that file, and the file is removed when sharing ends. The running
 * flag admits one share at a time, and an alive flag tells the coroutine whether its object still
 * exists.
 */
#include "features/treats/treats_bought_share.h"

#include "features/share_card/share_card.h"
#include "features/share_card/share_card_data.h"
#include "services/i18n/i18n_service.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QQuickItemGrabResult>
#include <QTemporaryDir>
#include <QUuid>

namespace tavirol {

namespace {
// Dropping a QCoro task does not cancel it; the coroutine runs on to its end.
void boughtShareDetached(QCoro::Task<void> task) { [[maybe_unused]] QCoro::Task<void> t = std::move(task); }
}  // namespace

TreatsBoughtShare::TreatsBoughtShare(QObject* parent) : QObject(parent) {}
TreatsBoughtShare::~TreatsBoughtShare() { *alive_ = false; }

void TreatsBoughtShare::setRunning(bool running) {
    if (running_ == running) return;
    running_ = running;
    emit runningChanged();
}

void TreatsBoughtShare::share(QQuickItem* picture, const QString& itemName) {
    // Grabbing needs an item in a window with a real size.
    if (running_ || !picture || !picture->window() || picture->width() <= 0 || picture->height() <= 0) return;
    // Set before the coroutine starts, because it runs at once up to its first wait.
    setRunning(true);
    boughtShareDetached(run(QPointer<QQuickItem>(picture), itemName));
}

QCoro::Task<void> TreatsBoughtShare::run(QPointer<QQuickItem> picture, QString itemName) {
    // Own copy, still readable after the object is gone.
    const auto alive = alive_;
    QString file;
    try {
        // Three times the item's size: 200 by 120.5 becomes 600 by 362.
        const QSize size(qRound(picture->width() * 3.0), qRound(picture->height() * 3.0));
        QSharedPointer<QQuickItemGrabResult> grab = picture->grabToImage(size);
        if (grab) {
            auto ready = qCoro(grab.data(), &QQuickItemGrabResult::ready);
            co_await std::move(ready);
        }
        // Object and item may both have vanished during the wait.
        if (*alive && picture && grab && !grab->image().isNull()) {
            file = QDir::temp().filePath(QStringLiteral("treats_bought_%1.png").arg(QUuid::createUuid().toString(QUuid::Id128)));
            if (grab->image().save(file, "PNG")) {
                const QUrl url = QUrl::fromLocalFile(file);
                ShareCardView card;
                card.qmlFile = QStringLiteral("features/treats/TreatsShareCard.qml");
                card.language = statsShareDataPod().language();
                card.properties = {{QStringLiteral("itemName"), itemName}, {QStringLiteral("picture"), url}};
                card.pictures = {url};
                const QString caption = i18nServicePod().translate(QStringLiteral("share_card.caption.treats"));
                auto sharing = shareCard(QPointer<QQuickItem>(picture.data()), caption, card, ShareCardSpot::treats);
                co_await std::move(sharing);
            }
        }
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Sharing the bought item failed: ") + e.what());
    }
    // Reached after success and after a caught failure; the card needs the file until sharing is
    // over.
    if (!file.isEmpty()) QFile::remove(file);
    if (*alive) setRunning(false);
}

}  // namespace tavirol
