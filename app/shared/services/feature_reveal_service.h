#pragma once
// FeatureRevealService: which of the application's features the user meets next. The
// features form a fixed sequence; the first one without a reveal record is the current
// one, its interface elements pulse and its tooltip shows. The sequence runs only for
// accounts created after the cut-off; reveals are recorded in any case. Screens follow
// the keyed providers below, which a reveal invalidates.
#include "base/di/pod.h"
#include "base/di/pod_family.h"
#include "shared/models/feature_reveal.h"
#include "shared/repositories/feature_reveal_repository.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <memory>
#include <optional>

namespace tavirol {

class FeatureRevealService : public QObject {
    Q_OBJECT

public:
    // The user key of signed-out use.
    static inline const QString kUnknownUserKey = QStringLiteral("unknown");

    FeatureRevealService(bool enabled, std::shared_ptr<FeatureRevealRepository> repository);

    bool isEnabled() const { return enabled_; }
    // The signed-in user's id, else "unknown".
    static QString userKey();

    // Records the reveal unless it is recorded already, then makes every pulse and tooltip
    // look again. Database failures reach the caller.
    QCoro::Task<void> revealFeature(FeatureRevealCode code);
    // Independent of the enabled flag.
    QCoro::Task<bool> isFeatureRevealed(FeatureRevealCode code);
    QCoro::Task<bool> isCurrentFeature(FeatureRevealCode code);
    QCoro::Task<bool> isWidgetHighlighted(HighlightedWidget widget);
    // Restarts the sequence (the debug menu); `isFeatureRevealedProvider` is left as it is.
    QCoro::Task<void> deleteAllRevealsForUser();

    // Strictly after 31 January 2025, 00:00 local time.
    static bool isEnabledFor(std::optional<Instant> accountCreatedAt);
    static QDateTime cutOff();

private:
    static void invalidateCurrentAndHighlights();

    bool enabled_;
    std::shared_ptr<FeatureRevealRepository> repository_;
};

// Whether the signed-in account takes part (false with nobody signed in).
bool isFeatureRevealEnabled();

// Created on first use and kept; reads the enabled flag once, at creation.
extern const Pod<FeatureRevealService> featureRevealServicePod;
extern const FuturePodFamily<FeatureRevealCode, bool> isFeatureRevealedProvider;
extern const FuturePodFamily<FeatureRevealCode, bool> isCurrentFeatureProvider;
extern const FuturePodFamily<HighlightedWidget, bool> isWidgetHighlightedProvider;

}  // namespace tavirol
