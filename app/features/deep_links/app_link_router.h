#pragma once
// What a clicked link does once a screen can show it: shared lists go to the inbox, a
// web-to-app link signs its user in, a legacy public-deck link opens the loading sheet,
// and any other link shows the broken-link sheet.
#include "base/di/pod.h"
#include "features/public_deck/public_deck_link.h"
#include "services/branch_io/branch_io_service.h"
#include "services/logger/logger_service.h"

namespace tavirol {

// Where shared-list codes go (the shared-list link host opens the list from there).
class SharedListReceiver {
public:
    virtual ~SharedListReceiver() = default;
    virtual QString receive(const QString& code) = 0;
};

extern const Pod<SharedListReceiver> sharedListReceiverPod;

// The code of shared-list link data: "code" trimmed and in lower case when it is eight
// characters of 2-9 and a-z without i, l and o.
std::optional<QString> sharedListCodeFrom(const Json& data);

// The user id a custom token is for, when the token says it (a JWT-shaped token whose
// payload has "uid"); nothing otherwise.
std::optional<QString> customTokenUid(const QString& token);

class AppLinkRouter final : public LinkRouter {
public:
    bool hasScreen() const override;
    std::optional<QString> sharedListCodeFrom(const Json& data) const override;
    void receiveSharedList(const QString& code) override;
    QCoro::Task<void> handleClickedLink(Json data) override;

    QCoro::Task<void> handleWebToAppLink(Json data);
    QCoro::Task<void> showBrokenLink(Json data);
    QCoro::Task<void> openPublicDeck(Json data);
    // The loading sheet of a legacy deck: the deck's sheet when it loads, else not-found.
    QCoro::Task<void> openOldPublicDeck(std::optional<PublicDeckLinkTarget> target);

private:
    DevLogger log_{QStringLiteral("branch_io")};
};

}  // namespace tavirol
