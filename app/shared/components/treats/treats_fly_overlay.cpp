/*
 * Plays one flight of stars and pays out the treats as they land. flyUnseen picks the two end
 * points and hands play the callbacks that reveal the amounts; advance then moves the clock, lands
 * the stars that are due and ends the flight. What is drawn is worked out from the elapsed time on
 * each read, so the optional flight is the whole state: when it is empty, nothing flies.
 */
#include "shared/components/treats/treats_fly_overlay.h"

#include "platform/reduced_motion.h"
#include "shared/components/treats/treats_views_engine.h"
#include "shared/helpers/app_haptics.h"

#include <QJSEngine>
#include <QQuickWindow>

namespace tavirol {

namespace {
void flightDetached(QCoro::Task<void> task) { [[maybe_unused]] QCoro::Task<void> t = std::move(task); }

std::optional<QPointF> treatsCentreInWindow(QQuickItem* item) {
    // An item without a window, visibility or area has no usable centre, and callers fall back on
    // another point or skip the flight.
    if (!item || !item->window() || !item->isVisible() || item->width() <= 0 || item->height() <= 0) return std::nullopt;
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
}
}  // namespace

TreatsFlyOverlay* TreatsFlyOverlay::create(QQmlEngine*, QJSEngine*) {
    TreatsFlyOverlay* overlay = treatsFlyOverlayPod.get().get();
    QJSEngine::setObjectOwnership(overlay, QJSEngine::CppOwnership);
    return overlay;
}

void TreatsFlyOverlay::play(std::int64_t amount, QPointF start, QPointF end, Landing landed, Completion completed) {
    auto amounts = TreatsFlightMath::splitAmount(amount);
    // A refused flight still completes, so the caller's clean-up runs; its landing callback is not
    // called.
    if (amounts.empty() || flight_) {
        if (completed) completed();
        return;
    }
    flight_ = Flight{start, end, std::move(amounts), std::move(landed), std::move(completed)};
    emit flyingChanged();
    emit framed();
}

void TreatsFlyOverlay::advance(double ms) {
    if (!flight_) return;
    const int n = static_cast<int>(flight_->amounts.size());
    const double total = TreatsFlightMath::totalMs(n);
    // A negative step counts as 0 and the clock stops at the total, so a late frame cannot run
    // past the end.
    flight_->elapsed = std::min(total, flight_->elapsed + std::max(0.0, ms));
    // A loop, because one long frame can bring several landings due; they are paid in order, each
    // with its own amount.
    while (flight_->landed < n && flight_->elapsed >= TreatsFlightMath::landingMs(flight_->landed)) {
        const int i = flight_->landed;
        if (TreatsFlightMath::landingSounds(i)) {
            // A sound or haptic that fails must not stop the landing: an exception leaving here
            // would skip the payout and the count, and the next tick would land the same star
            // again.
            try {
                treatsViewsEnginePod().playTreatLandSound();
            } catch (const std::exception&) {
            }
        }
        try {
            flightDetached(appHapticsPod().selectionClick());
        } catch (const std::exception&) {
        }
        if (flight_->onLanded) flight_->onLanded(flight_->amounts[static_cast<std::size_t>(i)]);
        flight_->landed = i + 1;
    }
    if (flight_->elapsed >= total) {
        // The entry goes, then the completion, then the flag.
        auto completed = std::move(flight_->onCompleted);
        // The flight is still set here and during the completion, so a play() called from the
        // completion is refused. The flag signal comes last because the gift host reacts to it and
        // needs the unseen amount already settled.
        emit framed();
        if (completed) completed();
        flight_.reset();
        emit flyingChanged();
        emit framed();
        return;
    }
    emit framed();
}

QVariantList TreatsFlyOverlay::stars() const {
    QVariantList out;
    if (!flight_) return out;
    const int n = static_cast<int>(flight_->amounts.size());
    for (int i = 0; i < n; ++i) {
        // Stars start one after another, star i at i times the stagger, and land in index order,
        // so one count is enough to leave out those already down.
        if (i < flight_->landed || flight_->elapsed < TreatsFlightMath::kStaggerMs * i) continue;
        const double x = TreatsFlightMath::progressOf(i, flight_->elapsed);
        const QPointF p = TreatsFlightMath::positionOf(flight_->start, flight_->end, i, x);
        out.push_back(QVariantMap{{QStringLiteral("x"), p.x()},
                                  {QStringLiteral("y"), p.y()},
                                  {QStringLiteral("scale"), TreatsFlightMath::scaleOf(x)},
                                  {QStringLiteral("rotation"), TreatsFlightMath::rotationDegreesOf(i, x)}});
    }
    return out;
}

// True from the last landing until the flight is cleared.
bool TreatsFlyOverlay::burst() const { return flight_ && flight_->landed >= static_cast<int>(flight_->amounts.size()); }

std::optional<QPointF> TreatsFlyOverlay::takePendingOrigin() {
    auto origin = pendingOrigin_;
    pendingOrigin_.reset();
    return origin;
}

void TreatsFlyOverlay::flyUnseen(QQuickItem* target, QQuickItem* source) {
    try {
        auto engine = treatsViewsEnginePod.get();
        const std::int64_t unseen = engine->unseenAmount();
        if (unseen <= 0 || flight_) return;
        // Taken before the checks below, so an origin is used up even when the treats are shown
        // without a flight and cannot leak into a later one. The return above leaves it for the
        // next call.
        const auto origin = takePendingOrigin();
        const auto end = treatsCentreInWindow(target);
        if (!end || reducedMotionPod().reduced()) {
            engine->revealAllUnseen();
            return;
        }
        QPointF start;
        if (origin) start = *origin;
        else if (const auto fromSource = treatsCentreInWindow(source)) start = *fromSource;
        else if (target->window()) start = QPointF(target->window()->width() * 0.5, target->window()->height() * 0.65);
        // The callbacks outlive this call inside the flight; a weak reference lets them do nothing
        // if the engine is gone.
        std::weak_ptr<TreatsViewsEngine> weak = engine;
        play(unseen, start, *end,
             [weak](std::int64_t amount) {
                 if (auto e = weak.lock()) e->revealUnseen(amount);
             },
             [weak] {
                 // Reveals whatever the landings did not, also when play() refuses the flight.
                 if (auto e = weak.lock()) e->revealAllUnseen();
             });
    } catch (const std::exception&) {
        // Nothing to fly without the engine.
    }
}

const Pod<TreatsFlyOverlay> treatsFlyOverlayPod([] { return std::make_shared<TreatsFlyOverlay>(nullptr); });

}  // namespace tavirol
