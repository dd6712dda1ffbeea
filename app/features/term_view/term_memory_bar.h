#pragma once
// The memory bar of a saved term and the answer history section, as view models. The bar
// is recomputed from the clock on a coarse tick while it is on screen (`active`), so a drain
// of days or millennia needs no long-running animation.
#include "features/term_view/term_memory.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

class TermTileProgressModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QDateTime lastReview READ lastReview WRITE setLastReview NOTIFY inputsChanged)
    Q_PROPERTY(QDateTime nextReview READ nextReview WRITE setNextReview NOTIFY inputsChanged)
    // A negative value means no FSRS memory (the standard curve).
    Q_PROPERTY(double memoryStability READ memoryStabilityOrNegative WRITE setMemoryStability NOTIFY inputsChanged)
    Q_PROPERTY(bool isNew READ isNew WRITE setIsNew NOTIFY inputsChanged)
    Q_PROPERTY(bool learned READ learned WRITE setLearned NOTIFY inputsChanged)
    Q_PROPERTY(bool showNextReview READ showNextReview WRITE setShowNextReview NOTIFY inputsChanged)
    Q_PROPERTY(bool animate READ animate WRITE setAnimate NOTIFY inputsChanged)
    // The view is on screen: only then does the tick run.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY inputsChanged)
    Q_PROPERTY(int tickMs READ tickMs WRITE setTickMs NOTIFY inputsChanged)

    Q_PROPERTY(double fill READ fill NOTIFY barChanged)
    Q_PROPERTY(QString label READ label NOTIFY barChanged)
    Q_PROPERTY(bool labelTranslated READ labelTranslated NOTIFY barChanged)
    Q_PROPERTY(QColor barColor READ barColor NOTIFY barChanged)
    Q_PROPERTY(QColor trackColor READ trackColor CONSTANT)
    Q_PROPERTY(QColor textColor READ textColor NOTIFY barChanged)
    Q_PROPERTY(QString icon READ icon NOTIFY barChanged)
    // The translated next-review line, or empty.
    Q_PROPERTY(QString nextReviewText READ nextReviewText NOTIFY barChanged)

public:
    static constexpr int kTickMs = 1000;
    explicit TermTileProgressModel(QObject* parent = nullptr);

    void setInputs(const TermMemoryInputs& in);
    const TermMemoryInputs& inputs() const { return in_; }

    QDateTime lastReview() const { return in_.lastReview.toUtc(); }
    void setLastReview(const QDateTime& v);
    QDateTime nextReview() const { return in_.nextReview.toUtc(); }
    void setNextReview(const QDateTime& v);
    double memoryStabilityOrNegative() const { return in_.memoryStability.value_or(-1.0); }
    void setMemoryStability(double v);
    bool isNew() const { return in_.isNew; }
    void setIsNew(bool v);
    bool learned() const { return in_.learned; }
    void setLearned(bool v);
    bool showNextReview() const { return showNextReview_; }
    void setShowNextReview(bool v);
    bool animate() const { return animate_; }
    void setAnimate(bool v);
    bool active() const { return active_; }
    void setActive(bool v);
    int tickMs() const { return tick_.interval(); }
    void setTickMs(int ms);

    double fill() const;
    // The bar's value for label and colours (the fill, or 1 when learned the text colour
    // still follows the draining value).
    std::optional<double> value() const;
    const MemoryBucket& bucket() const { return bucket_; }
    QString label() const { return bucket_.labelKey; }
    bool labelTranslated() const { return bucket_.translated; }
    QColor barColor() const { return bucket_.barColor; }
    QColor trackColor() const { return TermMemory::kTrackColor; }
    QColor textColor() const { return bucket_.textColor; }
    QString icon() const { return bucket_.icon; }
    QString nextReviewText() const { return nextReviewText_; }

    // Recomputes from the clock (the tick calls it).
    Q_INVOKABLE void update();

signals:
    void inputsChanged();
    void barChanged();

private:
    void restart();
    void updateTimer();

    TermMemoryInputs in_;
    bool showNextReview_ = false;
    bool animate_ = false;
    bool active_ = true;
    QTimer tick_;
    // The drain: from startValue_ at startedAt_ to 0 after drainMs_.
    std::optional<double> startValue_;
    Instant startedAt_;
    std::int64_t drainMs_ = 0;
    std::optional<double> current_;
    MemoryBucket bucket_;
    QString nextReviewText_;
};

// The answer history of a term: dots, count chips and whether the memory bar shows.
class TermRepetitionsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The history as stored: one character per answer ("1309").
    Q_PROPERTY(QString history READ history WRITE setHistory NOTIFY changed)
    // [{fill: color, check: bool}]
    Q_PROPERTY(QVariantList dots READ dots NOTIFY changed)
    // [{text: translated label, textColor, fillColor}]
    Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)

public:
    explicit TermRepetitionsModel(QObject* parent = nullptr);
    QString history() const { return history_; }
    void setHistory(const QString& v);
    void setAnswers(const std::vector<TermRepetition>& answers);
    QVariantList dots() const;
    QVariantList chips() const;

signals:
    void changed();

private:
    QString history_;
};

}  // namespace tavirol
