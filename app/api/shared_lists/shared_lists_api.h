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

private:
    std::shared_ptr<PublicApiService> api_;
    DevLogger log_{QStringLiteral("shared-lists-api")};
};

extern const Pod<SharedListsApi> sharedListsApiPod;

}  // namespace tavirol
