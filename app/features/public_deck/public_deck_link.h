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

// The deck and owner a legacy link id names: the Base64 text is read as UTF-8 and split at
// every "::"; the deck is the first part and the owner the last (the whole text for both
// when there is no "::"). The deck id goes into a request path, so only 1 to 64 of
// A-Z, a-z, 0-9, "_" and "-" are taken; any other id, or a text that does not decode, gives
// none. The owner is only who shared the link and is never taken as an identity.
std::optional<PublicDeckLinkTarget> decodePublicDeckLinkId(QString linkId);
bool isPublicDeckLinkDeckId(const QString& deckId);

// Logs the share and hands the link to the share sheet (the clipboard when that fails).
QCoro::Task<void> sharePublicDeck(QString deckId);

}  // namespace tavirol
