#pragma once
// The legacy deck link: the link address (the environment file's "PUBLIC_DECK_LINK_URL")
// followed by the link id, the Base64 text of the UTF-8 bytes of "<deck id>::<user id>".
// The id is percent-encoded in the link so that "+" and "/" survive; the user named in it
// only says who shared the deck and grants nothing.
#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace tavirol {

// The link id; the sharer is "unknown" when nobody is signed in.
QString publicDeckLinkId(const QString& deckId, const std::optional<QString>& userId);
// The whole link for the signed-in user, or "" when no link address is set.
QString publicDeckLink(const QString& deckId);

struct PublicDeckLinkTarget {
    QString deckId;
    QString sharerId;
};
// Reads a link id back (a blank counts as "+", as a link that went through a form gives it);
// none when it is no Base64 of "<deck id>::<user id>".
std::optional<PublicDeckLinkTarget> readPublicDeckLinkId(QString linkId);

// Logs the share and hands the link to the share sheet (the clipboard when that fails).
QCoro::Task<void> sharePublicDeck(QString deckId);

}  // namespace tavirol
