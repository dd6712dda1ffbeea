#pragma once
// The first-lesson guide: a paw that taps the term card (step tap), then, once the card was
// turned, swipes it to both sides (step swipe), until the first swipe (done). Shown in the
// onboarding's lesson and while the user has started fewer than two lessons, when the remote
// switch allows it; idle help replays it once per lesson screen after 10 idle seconds on a
// term card, while the user has started fewer than six lessons.
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace tavirol {

class DebounceTimer;
class FlashcardsStackState;
class LessonEngine;

enum class FirstLessonGuideStep { tap, swipe, done };

class FirstLessonGuideNotifier {
public:
    // The initial step and the idle-help flag from firstLessonGuideSettingsPod, read once.
    FirstLessonGuideNotifier();
    FirstLessonGuideStep step() const { return step_; }
    bool idleHelpAllowed() const { return idleHelp_; }
    void cardFlipped();
    void cardSwiped();
    void replay(bool backShown);

private:
    FirstLessonGuideStep step_ = FirstLessonGuideStep::done;
    bool idleHelp_ = false;
};

namespace FirstLessonGuideCurves {
double tapDemoPress(double x);
double swipeDemoPress(double x);
double swipeDemoNudge(double x);
}  // namespace FirstLessonGuideCurves

class FirstLessonGuideModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* stackState READ stackState WRITE setStackState NOTIFY inputsChanged)
    // "tap", "swipe" or "done".
    Q_PROPERTY(QString step READ stepName NOTIFY changed)
    Q_PROPERTY(bool guideCardOnTop READ guideCardOnTop NOTIFY changed)
    Q_PROPERTY(bool isVisible READ isVisible NOTIFY changed)
    // The lesson's guide button: the remote switch allows the guide, the lesson runs and a term
    // card is on top.
    Q_PROPERTY(bool buttonVisible READ buttonVisible NOTIFY changed)
    // The swing of the swipe demonstration, -1...1; the stack and the backdrop follow it.
    Q_PROPERTY(double nudge READ nudge WRITE setNudge NOTIFY nudgeChanged)
public:
    explicit FirstLessonGuideModel(QObject* parent = nullptr);
    ~FirstLessonGuideModel() override;

    FirstLessonGuideStep step() const { return notifier_.step(); }
    QString stepName() const;
    bool guideCardOnTop() const;
    bool isVisible() const;
    bool buttonVisible() const;
    bool idleReplayed() const { return idleReplayed_; }
    double nudge() const { return nudge_; }
    void setNudge(double v);
    QObject* stackState() const;
    void setStackState(QObject* state);

    // A left or right swipe of the top card (also noticed by itself: an answer to a term card).
    Q_INVOKABLE void cardSwiped();
    Q_INVOKABLE void replay(bool backShown);
    Q_INVOKABLE double tapDemoPress(double x) const { return FirstLessonGuideCurves::tapDemoPress(x); }
    Q_INVOKABLE double swipeDemoPress(double x) const { return FirstLessonGuideCurves::swipeDemoPress(x); }
    Q_INVOKABLE double swipeDemoNudge(double x) const { return FirstLessonGuideCurves::swipeDemoNudge(x); }
    // The hint as rich text: its marked parts in `primary` at weight 700.
    Q_INVOKABLE QString captionMarkup(const QString& hint, const QColor& primary) const;

signals:
    void changed();
    void inputsChanged();
    void nudgeChanged();

private:
    void reconsider();
    void onStackStateChanged();
    void onEngineChanged();

    // What restarts the idle timer when it changes.
    struct IdleInputs {
        const void* topCard = nullptr;
        bool back = false;
        FirstLessonGuideStep step = FirstLessonGuideStep::done;
        bool onTop = false;
        bool dragging = false;
        bool operator==(const IdleInputs&) const = default;
    };
    std::optional<IdleInputs> lastInputs_;
    FirstLessonGuideNotifier notifier_;
    bool enabled_ = false;
    std::shared_ptr<LessonEngine> engine_;
    QPointer<FlashcardsStackState> state_;
    bool lastFront_ = true;
    std::size_t answered_ = 0;
    bool topWasTerm_ = false;
    bool idleReplayed_ = false;
    double nudge_ = 0;
    std::unique_ptr<DebounceTimer> idle_;
};

}  // namespace tavirol
