#include "features/public_deck/public_deck_link.h"

#include "base/session/current_user.h"
#include "services/dotenv/dotenv_service.h"
#include "services/file_system/file_system_service.h"
#include "services/firebase/analytics_service.h"
#include "services/logger/logger_service.h"
#include "shared/components/toast_service.h"

#include <QUrl>

namespace tavirol {

QString publicDeckLinkId(const QString& deckId, const std::optional<QString>& userId) {
    const QString plain = deckId + QStringLiteral("::") + userId.value_or(QStringLiteral("unknown"));
    return QString::fromLatin1(plain.toUtf8().toBase64());
}

QString publicDeckLink(const QString& deckId) {
    QString base;
    try {
        base = dotenvServicePod().get(DotenvVariable::publicDeckLinkUrl);
    } catch (const std::exception&) {
        return {};
    }
    if (base.isEmpty()) return {};
    return base + QString::fromLatin1(QUrl::toPercentEncoding(publicDeckLinkId(deckId, currentUserPod().uid())));
}

std::optional<PublicDeckLinkTarget> readPublicDeckLinkId(QString linkId) {
    linkId.replace(QLatin1Char(' '), QLatin1Char('+'));
    const auto decoded = QByteArray::fromBase64Encoding(linkId.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    const QString plain = QString::fromUtf8(*decoded);
    const auto parts = plain.split(QStringLiteral("::"));
    if (parts.size() < 2 || parts.first().isEmpty()) return std::nullopt;
    return PublicDeckLinkTarget{parts.first(), parts.last()};
}

QCoro::Task<void> sharePublicDeck(QString deckId) {
    static DevLogger log(QStringLiteral("public_deck_share"));
    const QString link = publicDeckLink(deckId);
    if (link.isEmpty()) {
        log.error(QStringLiteral("No legacy deck link address is set"));
        toastServicePod().showTranslatedErrorToast(QStringLiteral("common.errors.unknown"));
        co_return;
    }
    try {
        auto logging = analyticsServicePod().logShare(QStringLiteral("public_deck"), deckId, QStringLiteral("share_link"));
        co_await std::move(logging);
    } catch (const std::exception& e) {
        log.error(QStringLiteral("Failed to log a deck share"), LogError(e));
    }
    auto sharing = fileSystemServicePod().shareUrl(link);
    co_await std::move(sharing);
}

}  // namespace tavirol
