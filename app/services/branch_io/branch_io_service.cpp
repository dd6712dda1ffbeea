/*
 * Handles the data that the link client emits: handleLinkData() notes a click, captures
 * attribution and then routes the link. Capturing puts the patch in pending_ and starts
 * syncMarketingAttribution(), which sends it or, on failure, lets scheduleRetry() arm the timer
 * that starts the same sync again. pending_ keeps the patch until its content is sent or a newer
 * patch replaces it, so one captured while nobody is signed in can go out later through
 * syncPendingAttribution(). Patches are compared by their JSON text, the fingerprint.
 */
#include "services/branch_io/branch_io_service.h"

#include "api/me/me_api.h"
#include "platform/cloud_identity.h"
#include "services/app_open/app_open_tracker.h"
#include "services/firebase/cloud_support.h"

#include <QUrl>
#include <QUrlQuery>
#include <map>

namespace tavirol {

const Pod<LinkRouter> linkRouterPod;
const Pod<BranchIoService> branchIoServicePod([] { return std::make_shared<BranchIoService>(); });

namespace {

// A value that is not a string becomes its JSON text, so the number 42 reads as "42". Null and
// blank text count as absent, which lets the lookups below fall through to their next source.
std::optional<QString> textOf(const Json* value) {
    if (!value || value->is_null()) return std::nullopt;
    QString t = value->is_string() ? QString::fromStdString(value->get<std::string>()) : QString::fromStdString(value->dump());
    t = t.trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t;
}

bool isClicked(const Json& data) {
    // Only the JSON boolean true is a click; the string "true" is not.
    const Json* c = json::member(data, "+clicked_branch_link");
    return c && c->is_boolean() && c->get<bool>();
}

QString fingerprintOf(const MarketingAttributionPatch& patch) { return QString::fromStdString(patch.toJson().dump()); }

}  // namespace

BranchIoService::BranchIoService() {
    retryTimer_.setSingleShot(true);
    connect(&retryTimer_, &QTimer::timeout, this, [this] {
        if (!pending_) return;
        cloud_support::startDetached(syncMarketingAttribution(*pending_), log_, QStringLiteral("Failed to sync Branch marketing attribution"));
    });
}

QCoro::Task<void> BranchIoService::init() {
    auto client = linkAttributionClientPod.get();
    auto started = client->start();
    co_await started;
    log_.info(QStringLiteral("Branch SDK initialized"));
    // Checked after the wait, so of several overlapping calls the first to resume connects and the
    // rest return. A second set of connections would handle each link twice.
    if (listening_) co_return;
    listening_ = true;
    connect(client.get(), &LinkAttributionClient::linkData, this, [this](const Json& data) { handleLinkData(data); });
    connect(client.get(), &LinkAttributionClient::linkError, this, [this](const QString& code, const QString& message) {
        log_.error(QStringLiteral("message failed: ") + code + QStringLiteral(" - ") + message);
    });
}

MarketingAttributionPatch BranchIoService::marketingAttributionFromData(const Json& data) {
    std::map<std::string, QString> query;
    if (data.is_object()) {
        for (const auto& [key, value] : data.items()) {
            const auto text = textOf(&value);
            // Values of the top level that look like addresses with a query are searched too: one
            // ending in "?fbclid=abc" supplies fbclid = "abc" even when the data have no such
            // field.
            if (!text || !text->contains(QLatin1Char('?'))) continue;
            const QUrl url(*text, QUrl::StrictMode);
            if (!url.isValid()) continue;
            for (const auto& [k, v] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
                if (v.trimmed().isEmpty()) continue;
                // try_emplace keeps the first non-blank value found for a name; later ones do not
                // replace it.
                query.try_emplace(k.toStdString(), v.trimmed());
            }
        }
    }
    const auto d = [&](const char* key) { return textOf(json::member(data, key)); };
    const auto q = [&](const char* key) -> std::optional<QString> {
        const auto it = query.find(key);
        return it == query.end() ? std::nullopt : std::optional<QString>(it->second);
    };
    // Sources are listed from the most to the least preferred, so below a field of the data wins
    // over the same name found in a query.
    const auto first = [](std::initializer_list<std::optional<QString>> sources) -> std::optional<QString> {
        for (const auto& s : sources)
            if (s) return s;
        return std::nullopt;
    };
    MarketingAttributionPatch patch;
    patch.fbclid = first({d("fbclid"), q("fbclid")});
    patch.fbc = first({d("fbc"), q("fbc")});
    patch.fbp = first({d("fbp"), d("_fbp"), q("fbp"), q("_fbp")});
    patch.branchReferringLink = first({d("+referring_link"), d("~referring_link"), d("referring_link")});
    // Reads the referring link chosen just above, so that assignment has to come first.
    patch.eventSourceUrl = first({patch.branchReferringLink, d("$canonical_url"), d("canonical_url")});
    patch.branchLinkId = first({d("~id"), d("branch_link_id")});
    return patch;
}

void BranchIoService::handleLinkData(const Json& data) {
    const bool clicked = isClicked(data);
    // Noted before the early returns below, so the click is offered as the launch's source even
    // when nothing takes the link.
    if (clicked) appOpenTrackerPod().noteOpenedFrom(AppOpenSource::deepLink);
    captureMarketingAttribution(data);
    if (!linkRouterPod.isBound()) {
        warnUnknownLink(data);
        return;
    }
    auto& router = linkRouterPod();
    if (clicked) {
        const Json* feature = json::member(data, "~feature");
        // Shared lists come before the screen check because receiving a code needs no screen. When
        // no code is found, the link goes on to the general handling.
        if (feature && feature->is_string() && feature->get<std::string>() == "shared_list") {
            if (const auto code = router.sharedListCodeFrom(data)) {
                router.receiveSharedList(*code);
                return;
            }
        }
    }
    if (!router.hasScreen()) {
        log_.error(QStringLiteral("context is null"));
        return;
    }
    if (!clicked) {
        warnUnknownLink(data);
        return;
    }
    cloud_support::startDetached(router.handleClickedLink(data), log_, QStringLiteral("Handling the link failed"));
}

void BranchIoService::warnUnknownLink(const Json& data) const {
    // The details the warning points at: the link data (a start without a link has only
    // "+clicked_branch_link": false); the logger masks a sign-in token in it.
    log_.info((isClicked(data) ? QStringLiteral("link data: ") : QStringLiteral("link data (no link was opened): ")) +
              QString::fromStdString(data.dump()));
    log_.warning(QStringLiteral("unknown link (see details above)"));
}

void BranchIoService::captureMarketingAttribution(const Json& data) {
    const auto patch = marketingAttributionFromData(data);
    if (!patch.hasUsefulData()) return;
    // Stored before the sync starts: a sync that stops for lack of a user, or fails, leaves the
    // patch here for another attempt. New content also gets a fresh set of retries.
    pending_ = patch;
    retryCount_ = 0;
    cloud_support::startDetached(syncMarketingAttribution(patch), log_, QStringLiteral("Failed to sync Branch marketing attribution"));
}

QCoro::Task<void> BranchIoService::syncPendingAttribution() {
    if (!pending_) co_return;
    auto t = syncMarketingAttribution(*pending_);
    co_await t;
}

QCoro::Task<void> BranchIoService::syncMarketingAttribution(MarketingAttributionPatch patch) {
    if (!cloudIdentityPod().currentUser()) co_return;
    const QString fingerprint = fingerprintOf(patch);
    if (lastFingerprint_ == fingerprint) co_return;
    // This attempt takes the place of a scheduled one, so the timer does not start a second send
    // meanwhile.
    retryTimer_.stop();
    bool ok = false;
    try {
        auto t = meApiPod().patchMarketingAttribution(patch);
        co_await t;
        ok = true;
    } catch (const std::exception& e) {
        log_.warning(QStringLiteral("Failed to sync Branch marketing attribution"), e);
    }
    if (ok) {
        lastFingerprint_ = fingerprint;
        retryCount_ = 0;
        // A newer patch may have been captured during the request; comparing the content keeps
        // that one pending.
        if (pending_ && fingerprintOf(*pending_) == fingerprint) pending_.reset();
        log_.info(QStringLiteral("Branch marketing attribution synced"));
    } else {
        scheduleRetry(patch);
    }
}

void BranchIoService::scheduleRetry(const MarketingAttributionPatch& patch) {
    // A failed patch that is no longer the pending one is not retried, since the newer patch has
    // its own attempts.
    if (!pending_ || fingerprintOf(*pending_) != fingerprintOf(patch)) return;
    // With the default waits, failures schedule retries after 2, 5 and 15 s while the count goes
    // from 0 to 3; the next failure finds 3 >= 3 and stops. The patch stays pending.
    if (retryCount_ >= static_cast<int>(retryDelays_.size())) return;
    retryTimer_.stop();
    retryTimer_.start(retryDelays_[static_cast<std::size_t>(retryCount_)]);
    ++retryCount_;
}

QCoro::Task<void> BranchIoService::applyTrackingConsent(bool allowed, std::optional<QString> userId) {
    auto& client = linkAttributionClientPod();
    // An absent or blank id is treated like refused consent: the client is logged out, not left
    // with an earlier identity.
    if (allowed && userId && !userId->trimmed().isEmpty())
        client.setIdentity(*userId);
    else
        client.logout();
    co_return;
}

}  // namespace tavirol
