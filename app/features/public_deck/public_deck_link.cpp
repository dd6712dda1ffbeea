/*
 * Turns a deck id and the sharer's uid into a legacy link, reads such link ids back, and hands a
 * finished link to sharing. The way out runs from sharePublicDeck through publicDeckLink to
 * publicDeckLinkId. The way back has two readers: one needs a "::" and takes any deck id that is
 * not empty, the other does without the separator but limits the deck id to a narrow character
 * set.
 */
#include "features/public_deck/public_deck_link.h"

#include "base/session/current_user.h"
#include "services/dotenv/dotenv_service.h"
#include "services/file_system/file_system_service.h"
#include "services/firebase/analytics_service.h"
#include "services/logger/logger_service.h"
#include "shared/components/toast_service.h"

#include <QStringDecoder>
#include <QUrl>

namespace tavirol {

QString publicDeckLinkId(const QString& deckId, const std::optional<QString>& userId) {
    // Deck "d1" with no user gives "d1::unknown", which becomes "ZDE6OnVua25vd24="; the link then
    // carries the closing "=" as "%3D".
    const QString plain = deckId + QStringLiteral("::") + userId.value_or(QStringLiteral("unknown"));
    return QString::fromLatin1(plain.toUtf8().toBase64());
}

QString publicDeckLink(const QString& deckId) {
    QString base;
    try {
        base = dotenvServicePod().get(DotenvVariable::publicDeckLinkUrl);
    } catch (const std::exception&) {
        // A lookup that throws and an empty address end alike, as "", which sharePublicDeck takes
        // as its sign to stop.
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
    // "a::b::c" gives deck "a" and sharer "c"; "a::" passes with an empty sharer, while "::c" and
    // "a" give none.
    if (parts.size() < 2 || parts.first().isEmpty()) return std::nullopt;
    return PublicDeckLinkTarget{parts.first(), parts.last()};
}

bool isPublicDeckLinkDeckId(const QString& deckId) {
    if (deckId.isEmpty() || deckId.size() > 64) return false;
    for (const QChar c : deckId) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' || u == u'-';
        if (!ok) return false;
    }
    return true;
}

std::optional<PublicDeckLinkTarget> decodePublicDeckLinkId(QString linkId) {
    // A link that went through a form gives "+" as a blank.
    linkId.replace(QLatin1Char(' '), QLatin1Char('+'));
    const QByteArray raw = linkId.trimmed().toLatin1();
    if (raw.isEmpty()) return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(raw, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    // Stateless makes a sequence cut off at the end count as an error instead of being held for a
    // next call. The decoding runs when its result is turned into the QString, so hasError() has
    // to be read after that.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString plain = utf8.decode(*decoded);
    if (utf8.hasError()) return std::nullopt;
    const QStringList parts = plain.split(QStringLiteral("::"));
    PublicDeckLinkTarget target{parts.first(), parts.last()};
    if (!isPublicDeckLinkDeckId(target.deckId)) return std::nullopt;
    return target;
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
    // Outside the try: a failed analytics call does not stop the sharing, but a failure of the
    // sharing itself reaches the caller.
    auto sharing = fileSystemServicePod().shareUrl(link);
    co_await std::move(sharing);
}

}  // namespace tavirol
