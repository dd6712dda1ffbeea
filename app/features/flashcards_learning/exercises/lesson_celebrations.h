#pragma once
// The lesson's celebrations: the milestone overlay's geometry, timing curves and subtitle,
// and the treat badges that preview the lesson's earnings every fifth answer.
#include "api/treats/treats_config.h"
#include "shared/managers/repetition_action.h"

#include <QByteArray>
#include <QColor>
#include <QObject>
#include <QSizeF>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>
#include <utility>

namespace tavirol {

class LessonEngine;

namespace MilestoneOverlayMath {
// S = clamp(1.14 width, 390, 620).
double overlaySize(double screenWidth);
// G = 0.9 S.
double glowSize(double screenWidth);
QString subtitleKey(int count);
// The content's opacity and scale at v (0...1 of the 1600 ms run).
double opacityAt(double v);
double scaleAt(double v);
}  // namespace MilestoneOverlayMath

namespace LottieTint {
// The vector animation with the colour of every fill and stroke replaced by `tint`; each keeps
// its own alpha and opacity. Text that is not an animation comes back unchanged.
QByteArray tinted(const QByteArray& animation, const QColor& tint);
}  // namespace LottieTint

// Decides when a badge is due (every `every` answers) and how many treats it shows.
class TreatsBurstCounter {
public:
    explicit TreatsBurstCounter(int every = 5) : every_(every < 1 ? 5 : every) {}
    std::optional<std::int64_t> next(std::int64_t answers, std::int64_t earned);

private:
    int every_;
    std::int64_t lastBucket_ = 0;
    std::int64_t lastEarned_ = 0;
};

// (answers, earned) of the running lesson; earned never exceeds what is left today.
std::pair<std::int64_t, std::int64_t> lessonTreatsSoFar(const std::vector<RepetitionAction>& actions,
                                                        const TreatsAmounts& amounts, std::int64_t leftToday);

// The badges in flight over the lesson stack. Reads the study treats left today once, when
// made; shows a badge, plays the landing sound and a light haptic whenever the counter says.
class TreatsLessonBurstsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Each badge: {"id", "amount"}.
    Q_PROPERTY(QVariantList bursts READ bursts NOTIFY changed)
public:
    explicit TreatsLessonBurstsModel(QObject* parent = nullptr);
    QVariantList bursts() const;
    // A badge's animation ended.
    Q_INVOKABLE void burstDone(int id);

signals:
    void changed();

private:
    void onEngineChanged();
    std::shared_ptr<LessonEngine> engine_;
    std::int64_t leftToday_ = 0;
    TreatsBurstCounter counter_;
    std::pair<std::int64_t, std::int64_t> last_{0, 0};
    std::vector<std::pair<int, std::int64_t>> bursts_;
    int nextId_ = 0;
};

// The overlay's numbers for QML.
class MilestoneOverlayGeometry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE double overlaySize(double screenWidth) const { return MilestoneOverlayMath::overlaySize(screenWidth); }
    Q_INVOKABLE double glowSize(double screenWidth) const { return MilestoneOverlayMath::glowSize(screenWidth); }
    Q_INVOKABLE QString subtitleKey(int count) const { return MilestoneOverlayMath::subtitleKey(count); }
    Q_INVOKABLE double opacityAt(double v) const { return MilestoneOverlayMath::opacityAt(v); }
    Q_INVOKABLE double scaleAt(double v) const { return MilestoneOverlayMath::scaleAt(v); }
    // A local animation file tinted (LottieTint), as a data address the animation player reads;
    // an empty address when the file cannot be read. Kept for the life of the process.
    Q_INVOKABLE QUrl tintedAnimation(const QUrl& source, const QColor& tint) const;
    // The frame of a local animation file ("w" by "h"), which the player draws at that size
    // whatever the size of its item; 0 by 0 when the file cannot be read.
    Q_INVOKABLE QSizeF animationSize(const QUrl& source) const;
};

}  // namespace tavirol
