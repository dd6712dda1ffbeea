/*
 * Sends onboarding, age-range, session and sign-up events and the user id to the social-network
 * client. There are two gates: funnel events depend on the remote switch read by
 * funnelEventsEnabled(), while other events use the client that tracking() gives and are dropped
 * when it gives none. userId_ remembers the last non-blank id, so applyTrackingConsent() can pass
 * it on when tracking is allowed after the id was set. Exceptions from the client's calls are
 * logged and do not reach the caller.
 */
#include "services/facebook_sdk/facebook_sdk_service.h"

#include "services/firebase/crashlytics_service.h"
#include "services/firebase/cloud_support.h"
#include "services/firebase/remote_config.h"

#include <QHash>

namespace tavirol {

const Pod<FacebookSdkService> facebookSdkServicePod([] { return std::make_shared<FacebookSdkService>(); });

QString MetaFunnelEvent::toString() const {
    QStringList entries;
    for (const auto& [k, v] : parameters) entries.append(k + QStringLiteral(": ") + v);
    return QStringLiteral("MetaFunnelEvent(") + name + QStringLiteral(", {") + entries.join(QStringLiteral(", ")) +
           QStringLiteral("})");
}

std::size_t qHash(const MetaFunnelEvent& event, std::size_t seed) {
    std::size_t entries = 0;
    // Entries are joined by XOR, so the order in which the parameters come does not change the
    // hash.
    for (const auto& [k, v] : event.parameters) entries ^= ::qHash(k) * 31u + ::qHash(v);
    return ::qHash(event.name, seed) ^ (entries * 1000003u);
}

FacebookSdkService::FacebookSdkService() {
    try {
        client_ = socialEventsClientPod.get();
    } catch (const std::exception& e) {
        // A client that cannot be made leaves client_ null instead of failing the construction;
        // the methods that use client_ test it first.
        client_.reset();
        cloud_support::startDetached(crashlyticsServicePod().logFacebookSdkError(QString::fromUtf8(e.what())), log_,
                                     QStringLiteral("Reporting the social-network client failure failed"));
    }
}

std::vector<MetaFunnelEvent> FacebookSdkService::metaFunnelEventsFor(MobileAnalyticsEventName name,
                                                                     const std::optional<Json>& customData) {
    // A step that is missing, not a string or blank stays without a value, and then neither event
    // below is produced.
    std::optional<QString> step;
    if (customData && customData->is_object()) {
        const Json* s = json::member(*customData, "step");
        if (s && s->is_string()) {
            const QString t = QString::fromStdString(s->get<std::string>()).trimmed();
            if (!t.isEmpty()) step = t;
        }
    }
    switch (name) {
        case MobileAnalyticsEventName::onboardingStepViewed:
            // A viewed step "intro" becomes onboarding_step_reached with step = "intro".
            if (step) return {MetaFunnelEvent{QStringLiteral("onboarding_step_reached"), {{QStringLiteral("step"), *step}}}};
            return {};
        case MobileAnalyticsEventName::onboardingStepCompleted:
            // Completion matters for this one step; an absent step compares unequal and gives no
            // event.
            if (step == QStringLiteral("learningSession"))
                return {MetaFunnelEvent{QStringLiteral("fb_mobile_level_achieved"), {{QStringLiteral("fb_level"), QStringLiteral("first_lesson")}}}};
            return {};
        default: return {};
    }
}

bool FacebookSdkService::funnelEventsEnabled() const {
    try {
        return remoteConfigPod().isMetaFunnelEventsEnabled();
    } catch (const std::exception&) {
        // When the remote configuration cannot be read, funnel events stay on.
        return true;
    }
}

QCoro::Task<void> FacebookSdkService::logFunnelEvents(MobileAnalyticsEventRequest request) {
    if (!client_ || !funnelEventsEnabled()) co_return;
    for (const auto& event : metaFunnelEventsFor(request.eventName, request.customData)) {
        // The try is inside the loop, so an event that fails does not stop the ones after it.
        try {
            auto t = client_->logEvent(event.name, event.parameters);
            co_await t;
        } catch (const std::exception& e) {
            log_.error(QStringLiteral("Failed to log facebook ") + event.name + QStringLiteral(" event"), e);
        }
    }
}

QCoro::Task<void> FacebookSdkService::completeOnboarding() {
    if (client_ && funnelEventsEnabled()) {
        try {
            auto t = client_->logEvent(QStringLiteral("fb_mobile_tutorial_completion"), {{QStringLiteral("fb_success"), QStringLiteral("1")}});
            co_await t;
        } catch (const std::exception& e) {
            log_.error(QStringLiteral("Failed to log facebook fb_mobile_tutorial_completion event"), e);
        }
    }
    // The second event has its own gate and its own try: it is attempted even when funnel events
    // are off or the first one failed.
    if (auto* c = tracking()) {
        try {
            auto t = c->logEvent(QStringLiteral("onboarding_completed"), {});
            co_await t;
        } catch (const std::exception& e) {
            log_.error(QStringLiteral("Failed to log to facebook complete registration event"), e);
        }
    }
}

QCoro::Task<void> FacebookSdkService::logAgeRangeSelected(QString ageRange) {
    // With funnel events on, client_ is used directly; with them off, tracking() decides whether
    // there is a client to send to.
    SocialEventsClient* c = funnelEventsEnabled() ? client_.get() : tracking();
    if (!c) co_return;
    try {
        auto t = c->logEvent(QStringLiteral("age_range_") + ageRange + QStringLiteral("_selected"), {});
        co_await t;
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Failed to log to facebook age range selected event"), e);
    }
}

QCoro::Task<void> FacebookSdkService::logNSessionsCompleted(std::int64_t count) {
    auto* c = tracking();
    if (!c) co_return;
    try {
        // The count is part of the event name: 5 gives "5_sessions_completed".
        auto t = c->logEvent(QString::number(count) + QStringLiteral("_sessions_completed"), {});
        co_await t;
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Failed to log to facebook ") + QString::number(count) + QStringLiteral(" sessions completed event"), e);
    }
}

QCoro::Task<void> FacebookSdkService::logSignUp(QString method) {
    auto* c = tracking();
    if (!c) co_return;
    try {
        auto t = c->logCompletedRegistration(method);
        co_await t;
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Failed to log to facebook sign up event"), e);
    }
}

QCoro::Task<void> FacebookSdkService::setUserId(QString id) {
    const QString trimmed = id.trimmed();
    // A blank id is ignored and leaves the remembered one; clearUserId() is the way to remove it.
    if (trimmed.isEmpty()) co_return;
    // Remembered before the client is looked up, so the id is not lost when tracking() gives none
    // now.
    userId_ = trimmed;
    auto* c = tracking();
    if (!c) co_return;
    try {
        auto t = c->setUserId(trimmed);
        co_await t;
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Failed to set facebook user id"), e);
    }
}

QCoro::Task<void> FacebookSdkService::clearUserId() {
    userId_.reset();
    // Uses client_ rather than tracking(), so the id is cleared there whether or not tracking()
    // would give a client.
    if (!client_) co_return;
    try {
        auto t = client_->clearUserId();
        co_await t;
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Failed to clear facebook user id"), e);
    }
}

QCoro::Task<void> FacebookSdkService::applyTrackingConsent(bool allowed, std::optional<QString> userId) {
    // The choice and the id are stored before the client check, so they are kept even without a
    // client.
    trackingAllowed_ = allowed;
    if (userId && !userId->trimmed().isEmpty()) userId_ = userId->trimmed();
    if (!client_) co_return;
    try {
        // Both settings are started before either is awaited, and the user id is changed after
        // both have finished.
        auto a = client_->setAutoLogAppEventsEnabled(allowed);
        auto b = client_->setAdvertiserTracking(allowed);
        co_await a;
        co_await b;
        if (!allowed) {
            // Refusal clears the client's id but keeps userId_: allowing tracking later with no id
            // given sets the remembered one again.
            auto t = client_->clearUserId();
            co_await t;
        } else if (userId_) {
            auto t = client_->setUserId(*userId_);
            co_await t;
        }
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Failed to apply facebook tracking consent"), e);
    }
}

}  // namespace tavirol
