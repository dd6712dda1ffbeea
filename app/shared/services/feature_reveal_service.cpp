/*
 * Answers reveal questions from the repository's records and keeps the keyed providers in step
 * with them. A provider fetches the service from its pod, the service asks the repository under
 * the user key read at that call, and a write ends by invalidating providers that depend on it.
 * The current feature and the highlights both rest on getNextFeatureCodeToReveal, so a reveal
 * moves them together. The enabled flag gates those two answers, but neither the writes nor
 * isFeatureRevealed.
 */
#include "shared/services/feature_reveal_service.h"

#include "base/session/current_user.h"

#include <algorithm>

namespace tavirol {

namespace {
// Listed by hand because invalidation goes key by key: a widget left out here would keep its old
// highlight after a reveal.
const std::vector<HighlightedWidget>& allWidgets() {
    static const std::vector<HighlightedWidget> all{
        HighlightedWidget::exploreNavigationTabButton, HighlightedWidget::addWordTabButton,
        HighlightedWidget::homeMenuTileWords,          HighlightedWidget::audioNavigationTabButton,
        HighlightedWidget::createStoryWidget,          HighlightedWidget::createAudioListWidget,
        HighlightedWidget::exploreScreenPublicDeckTab,
    };
    return all;
}
}  // namespace

FeatureRevealService::FeatureRevealService(bool enabled, std::shared_ptr<FeatureRevealRepository> repository)
    : enabled_(enabled), repository_(std::move(repository)) {}

QString FeatureRevealService::userKey() { return currentUserPod().uid().value_or(kUnknownUserKey); }

QDateTime FeatureRevealService::cutOff() { return QDate(2025, 1, 31).startOfDay(Qt::LocalTime); }

// A missing creation time gives false. The cut-off is midnight in the device's own time zone, so
// its exact instant shifts with that zone.
bool FeatureRevealService::isEnabledFor(std::optional<Instant> accountCreatedAt) {
    return accountCreatedAt && *accountCreatedAt > Instant::fromDateTime(cutOff());
}

bool isFeatureRevealEnabled() { return FeatureRevealService::isEnabledFor(currentUserPod().createdAt()); }

void FeatureRevealService::invalidateCurrentAndHighlights() {
    for (auto code : FeatureRevealCodes::all()) isCurrentFeatureProvider.invalidate(code);
    for (auto widget : allWidgets()) isWidgetHighlightedProvider.invalidate(widget);
}

QCoro::Task<void> FeatureRevealService::revealFeature(FeatureRevealCode code) {
    // Read once, before the first suspension, so the check and the write concern the same user
    // even if the session changes meanwhile.
    const QString user = userKey();
    auto check = repository_->isRevealed(code, user);
    if (co_await check) co_return;
    auto store = repository_->revealFeature(code, user);
    co_await store;
    // Only after the write has finished, so that the next read finds the new record; a failed
    // write throws past this point and invalidates nothing.
    isFeatureRevealedProvider.invalidate(code);
    invalidateCurrentAndHighlights();
}

QCoro::Task<bool> FeatureRevealService::isFeatureRevealed(FeatureRevealCode code) {
    auto task = repository_->isRevealed(code, userKey());
    co_return co_await task;
}

QCoro::Task<bool> FeatureRevealService::isCurrentFeature(FeatureRevealCode code) {
    if (!enabled_) co_return false;
    auto task = repository_->getNextFeatureCodeToReveal(userKey());
    const auto current = co_await task;
    // With nothing left to reveal, current is empty and compares unequal to the code.
    co_return current == code;
}

QCoro::Task<bool> FeatureRevealService::isWidgetHighlighted(HighlightedWidget widget) {
    if (!enabled_) co_return false;
    auto task = repository_->getNextFeatureCodeToReveal(userKey());
    const auto current = co_await task;
    if (!current) co_return false;
    const auto widgets = FeatureRevealCodes::highlightedWidget(*current);
    co_return std::find(widgets.begin(), widgets.end(), widget) != widgets.end();
}

QCoro::Task<void> FeatureRevealService::deleteAllRevealsForUser() {
    auto task = repository_->deleteAllRevealsForUser(userKey());
    co_await task;
    invalidateCurrentAndHighlights();
}

// The flag reflects the account at creation, while userKey() is read again at each call.
const Pod<FeatureRevealService> featureRevealServicePod([] {
    return std::make_shared<FeatureRevealService>(isFeatureRevealEnabled(), std::make_shared<FeatureRevealRepository>());
});

const FuturePodFamily<FeatureRevealCode, bool> isFeatureRevealedProvider([](FeatureRevealCode code) -> QCoro::Task<bool> {
    auto service = featureRevealServicePod.get();
    auto task = service->isFeatureRevealed(code);
    co_return co_await task;
});

const FuturePodFamily<FeatureRevealCode, bool> isCurrentFeatureProvider([](FeatureRevealCode code) -> QCoro::Task<bool> {
    auto service = featureRevealServicePod.get();
    auto task = service->isCurrentFeature(code);
    co_return co_await task;
});

const FuturePodFamily<HighlightedWidget, bool> isWidgetHighlightedProvider(
    [](HighlightedWidget widget) -> QCoro::Task<bool> {
        auto service = featureRevealServicePod.get();
        auto task = service->isWidgetHighlighted(widget);
        co_return co_await task;
    });

}  // namespace tavirol
