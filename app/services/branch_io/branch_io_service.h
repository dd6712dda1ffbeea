#pragma once
// BranchIoService: the link-attribution service's data for every start and opened link.
// It notes link opens for app-open reporting, captures marketing attribution and sends it
// to the backend's "me" (once per distinct content, retried after 2, 5 and 15 s), follows
// tracking consent with the service's user identity, and hands each clicked link to its
// feature (shared lists, legacy public decks, web-to-app sign-in) through LinkRouter.
#include "api/me/me_models.h"
#include "base/di/pod.h"
#include "platform/link_attribution.h"
#include "services/logger/logger_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <optional>

namespace tavirol {

// What a link does once it is known to need a screen (the web-to-app sign-in, legacy decks,
// shared lists, the broken-link sheet); bound in the composition root.
class LinkRouter {
public:
    virtual ~LinkRouter() = default;
    // Whether the application navigator can show something now.
    virtual bool hasScreen() const = 0;
    // A shared-list code of a clicked link, when the data carry a valid one (no screen needed).
    virtual std::optional<QString> sharedListCodeFrom(const Json& data) const = 0;
    virtual void receiveSharedList(const QString& code) = 0;
    virtual QCoro::Task<void> handleClickedLink(Json data) = 0;
};

extern const Pod<LinkRouter> linkRouterPod;

class BranchIoService : public QObject {
    Q_OBJECT
public:
    BranchIoService();

    // Starts the service and listens to its link data for the life of the process.
    QCoro::Task<void> init();
    void handleLinkData(const Json& data);
    // Sends the pending patch, if any (after every change of the signed-in user).
    QCoro::Task<void> syncPendingAttribution();
    QCoro::Task<void> applyTrackingConsent(bool allowed, std::optional<QString> userId);

    static MarketingAttributionPatch marketingAttributionFromData(const Json& data);

    std::optional<MarketingAttributionPatch> pendingPatch() const { return pending_; }
    int retryCount() const { return retryCount_; }
    bool hasRetryTimer() const { return retryTimer_.isActive(); }
    // The waits of the three retries (2, 5, 15 s); tests shrink them.
    void setRetryDelays(std::vector<std::chrono::milliseconds> delays) { retryDelays_ = std::move(delays); }

private:
    void captureMarketingAttribution(const Json& data);
    // Logs the link data, then the warning that the link leads nowhere.
    void warnUnknownLink(const Json& data) const;
    QCoro::Task<void> syncMarketingAttribution(MarketingAttributionPatch patch);
    void scheduleRetry(const MarketingAttributionPatch& patch);

    DevLogger log_{QStringLiteral("branch_io")};
    std::optional<MarketingAttributionPatch> pending_;
    std::optional<QString> lastFingerprint_;
    QTimer retryTimer_;
    int retryCount_ = 0;
    std::vector<std::chrono::milliseconds> retryDelays_{std::chrono::seconds(2), std::chrono::seconds(5), std::chrono::seconds(15)};
    bool listening_ = false;
};

extern const Pod<BranchIoService> branchIoServicePod;

}  // namespace tavirol
