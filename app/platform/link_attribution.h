#pragma once
// The link-attribution service: it reports, for every start and every opened link, the
// data attached to it (a JSON object), and keeps a user identity that can be set and
// logged out.
//
// Desktop: the host passes a link with "--open-link URL"; it is delivered once the window
// shows, as data whose every query parameter is a key, with "+clicked_branch_link" true,
// "~referring_link" the link itself and "~feature" from the query when given. A start
// without a link delivers one event without a click. A link that a later start of the host
// handed to the running one (deliverOpened) is one more clicked event. The application's
// own scheme reads as its https form: "tavirol://P?Q" is "https://<SHARE_LINK_DOMAIN>/P?Q";
// a bare "tavirol://" only opens the application and carries no link. The identity is
// kept in memory.
#include "base/di/pod.h"
#include "shared/utils/json.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

namespace tavirol {

class LinkAttributionClient : public QObject {
    Q_OBJECT
public:
    ~LinkAttributionClient() override = default;
    virtual QCoro::Task<void> start() = 0;
    virtual void setIdentity(QString userId) = 0;
    virtual void logout() = 0;

signals:
    void linkData(const tavirol::Json& data);
    void linkError(const QString& code, const QString& message);
};

class DesktopLinkAttribution final : public LinkAttributionClient {
    Q_OBJECT
public:
    QCoro::Task<void> start() override { co_return; }
    void setIdentity(QString userId) override { identity_ = std::move(userId); }
    void logout() override { identity_.reset(); }
    std::optional<QString> identity() const { return identity_; }

    // The data of a start: the given link's (clicked), or a start without a link.
    static Json startData(const std::optional<QString>& link);
    // The link as the application reads it: "tavirol://P?Q" as
    // "https://<domain>/P?Q"; none for a bare "tavirol://" or an empty text.
    static std::optional<QString> readableLink(const QString& link, const QString& domain);
    // readableLink with the environment file's link domain.
    static std::optional<QString> readableLink(const QString& link);
    // Delivers the start's data once; later calls do nothing.
    void deliverStart(const std::optional<QString>& link);
    // A link opened while the application runs: one more clicked event (nothing for a
    // link that carries no data, such as a bare "tavirol://").
    void deliverOpened(const QString& link);

private:
    std::optional<QString> identity_;
    bool delivered_ = false;
};

extern const Pod<LinkAttributionClient> linkAttributionClientPod;

}  // namespace tavirol
