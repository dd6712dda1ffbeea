#include "features/flashcards_learning/exercises/lesson_celebrations.h"

#include "features/flashcards_learning/exercises/lesson_exercise_ports.h"
#include "shared/components/lesson_engine.h"
#include "shared/models/flashcards_session_treats.h"

#include <QVariantMap>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace tavirol {

namespace MilestoneOverlayMath {

namespace {
double easeOutCubic(double t) { return 1 - std::pow(1 - t, 3); }
double easeInOutSine(double t) { return -(std::cos(std::numbers::pi * t) - 1) / 2; }
// The emphasized ease-in-out: a cubic Bezier (0.2, 0, 0, 1) solved for x.
double emphasized(double x) {
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    const auto bez = [](double a, double b, double t) { return 3 * a * (1 - t) * (1 - t) * t + 3 * b * (1 - t) * t * t + t * t * t; };
    double lo = 0, hi = 1, t = x;
    for (int i = 0; i < 40; ++i) {
        t = (lo + hi) / 2;
        if (bez(0.2, 0.0, t) < x) lo = t;
        else hi = t;
    }
    return bez(0.0, 1.0, t);
}
double fadeOut(double v) { return emphasized(std::clamp((v - 0.7) / 0.3, 0.0, 1.0)); }
}  // namespace

double overlaySize(double w) { return std::clamp(w * 1.14, 390.0, 620.0); }
double glowSize(double w) { return 0.9 * overlaySize(w); }

QString subtitleKey(int count) {
    const int band = count < 10 ? 0 : count < 15 ? 1 : count < 20 ? 2 : count < 25 ? 3 : 4;
    return QStringLiteral("learning_pages.milestone.overlay.subtitle.%1").arg(band);
}

double opacityAt(double raw) {
    const double v = std::clamp(raw, 0.0, 1.0);
    if (v < 0.18) return easeOutCubic(v / 0.18);
    if (v < 0.7) return 1;
    return 1 - fadeOut(v);
}

double scaleAt(double raw) {
    const double v = std::clamp(raw, 0.0, 1.0);
    if (v < 0.2) return 0.5 + 0.42 * easeOutCubic(v / 0.2);
    if (v < 0.7) {
        const double d = (v - 0.2) / 0.5;
        return 0.92 + 0.2 * easeInOutSine(d) + 0.028 * std::sin(1.35 * std::numbers::pi * d);
    }
    return 1.12 + 1.38 * fadeOut(v);
}

}  // namespace MilestoneOverlayMath

std::optional<std::int64_t> TreatsBurstCounter::next(std::int64_t answers, std::int64_t earned) {
    lastEarned_ = std::min(lastEarned_, earned);
    const std::int64_t bucket = answers / every_;
    if (bucket <= lastBucket_) return std::nullopt;
    lastBucket_ = bucket;
    const std::int64_t delta = earned - lastEarned_;
    lastEarned_ = earned;
    if (delta > 0) return delta;
    return std::nullopt;
}

std::pair<std::int64_t, std::int64_t> lessonTreatsSoFar(const std::vector<RepetitionAction>& actions,
                                                        const TreatsAmounts& amounts, std::int64_t leftToday) {
    const SessionTreatSummary s = SessionTreatSummary::fromActions(actions, SessionCompletionStatus::partial);
    const std::int64_t raw = s.answers * amounts.answer + s.objectiveCorrect * amounts.objectiveCorrect;
    return {s.answers, std::max<std::int64_t>(0, std::min(raw, leftToday))};
}

TreatsLessonBurstsModel::TreatsLessonBurstsModel(QObject* parent)
    : QObject(parent), engine_(lessonEnginePod.get()), leftToday_(lessonTreatsSourcePod().studyTreatsLeftToday()) {
    last_ = lessonTreatsSoFar(engine_->answeredActions(), lessonTreatsSourcePod().amounts(), leftToday_);
    connect(engine_.get(), &LessonEngine::changed, this, &TreatsLessonBurstsModel::onEngineChanged);
}

void TreatsLessonBurstsModel::onEngineChanged() {
    const auto now = lessonTreatsSoFar(engine_->answeredActions(), lessonTreatsSourcePod().amounts(), leftToday_);
    if (now == last_) return;
    last_ = now;
    const auto amount = counter_.next(now.first, now.second);
    if (!amount) return;
    bursts_.emplace_back(nextId_++, *amount);
    lessonEffectsPod().playTreatLandSound();
    lessonEffectsPod().lightHaptic();
    emit changed();
}

QVariantList TreatsLessonBurstsModel::bursts() const {
    QVariantList out;
    for (const auto& [id, amount] : bursts_) {
        QVariantMap b;
        b.insert(QStringLiteral("id"), id);
        b.insert(QStringLiteral("amount"), static_cast<qlonglong>(amount));
        out << b;
    }
    return out;
}

void TreatsLessonBurstsModel::burstDone(int id) {
    const auto it = std::find_if(bursts_.begin(), bursts_.end(), [id](const auto& b) { return b.first == id; });
    if (it == bursts_.end()) return;
    bursts_.erase(it);
    emit changed();
}

}  // namespace tavirol
