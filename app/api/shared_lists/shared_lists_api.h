#pragma once
// SharedListsApi: the owner's operations on the term-list shares of the public backend,
// under "/api/v1/public/user-data/term-list-shares": list my shares, share or change a
// share, stop sharing. Logs go to "shared-lists-api".
#include "api/public_api/public_api_service.h"
#include "api/shared_lists/shared_lists_models.h"

#include <map>
#include <memory>
#include <optional>

namespace tavirol {

class SharedListsApi {
public:
    static inline const QString kBase = QStringLiteral("/api/v1/public/user-data/term-list-shares");

    explicit SharedListsApi(std::shared_ptr<PublicApiService> api);

    // The user's shares keyed by list client id (a later one with the same id wins).
    // SharedListsPaused unless "enabled" is exactly true; transport failures pass.
    QCoro::Task<std::map<QString, TermListShare>> myShares();
    // Creates or changes the share of a list. "description" is sent when given, "public_name"
    // when not empty. 404 → SharedListNotFound; 422 with an object body → DeckPublicRefused;
    // other failures are logged and rethrown. An answer without "enabled": true and a
    // "share" object → SharedListsPaused.
    QCoro::Task<TermListShare> share(std::optional<QString> description, QString listClientId, QString publicName,
                                     DeckVisibility visibility);
    QCoro::Task<void> stopSharing(QString listClientId);

    // The path of one list's share: the id percent-encoded as one segment. Throws
    // InvalidListClientId for an id that cannot be one.
    static QString pathOf(const QString& listClientId);

    // ---- The reader's operations, under "/api/v1/public/shared-lists" ----
    static inline const QString kReaderBase = QStringLiteral("/api/v1/public/shared-lists");

    // The list of a code, with the reader's translation language. 404 → SharedListNotFound
    // (not logged); other request failures are logged and passed on; an answer without
    // "enabled": true and a "list" object → SharedListsPaused.
    QCoro::Task<SharedList> sharedList(QString code, QString translationLanguageCode);
    // "opened" or "added"; a failure is logged and swallowed.
    QCoro::Task<void> recordEvent(QString code, QString type);
    // Details are trimmed and sent only when not blank. 404 → SharedListNotFound.
    QCoro::Task<void> report(QString code, QString details, DeckReportReason reason);
    // One page of 20 public lists of a learning language; a blank search is not sent.
    QCoro::Task<PublicDecksPage> publicDecks(QString learningLanguageCode, std::int64_t offset, QString search);
    // The code an older public deck moved to; nothing for an unknown deck, an answer
    // without a text code, or a failure (logged unless 404).
    QCoro::Task<std::optional<QString>> codeForOldDeck(QString oldDeckId);

    // "<reader base>/<segment>" with the segment percent-encoded (every reserved character).
    static QString readerPathOf(const QString& segment);

private:
    std::shared_ptr<PublicApiService> api_;
    DevLogger log_{QStringLiteral("shared-lists-api")};
};

extern const Pod<SharedListsApi> sharedListsApiPod;

}  // namespace tavirol
