#pragma once
// The practice card at the top of home: what a lesson would take now (the number of words,
// with the extra planned ones), a countdown to the next term due, or an invitation to add
// terms. A tap on the ready face prepares the lesson and opens the lesson screen; a lesson
// request left with HomeLaunch starts it the same way while it is fresh and home is on top.
#include "base/di/pod.h"
#include "base/time/instant.h"
#include "shared/managers/learning_manager_helper.h"
#include "shared/managers/repetition_word_card.h"
#include "shared/models/learning_course.h"
#include "shared/models/user_preference.h"

#include <QCoroTask>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>
#include <vector>

namespace tavirol {

struct PracticeCardData {
    std::vector<WordRef> words;  // in the engine's order of selection
    QString courseKey;
    std::int64_t plannedWordsCount = 0;
    std::int64_t wordCount = 0;  // the limit of a limited lesson, else the number of words
    std::optional<Instant> nextDueAt;  // only when nothing is planned and it lies ahead
};

// What the card is computed from: the current course, its deck and the lesson preferences,
// with a signal when any of them changes. By default the term store's services.
class PracticeCardInputs : public QObject {
    Q_OBJECT
public:
    virtual LearningCourse course() const = 0;
    virtual std::vector<WordRef> deck() const = 0;
    // The same list, held rather than copied where the store allows.
    virtual std::shared_ptr<const std::vector<WordRef>> sharedDeck() const {
        return std::make_shared<const std::vector<WordRef>>(deck());
    }
    virtual FlashcardLearningPreferences preferences() const = 0;

signals:
    void changed();
};

extern const Pod<PracticeCardInputs> practiceCardInputsPod;

// Pure; on the calling thread.
PracticeCardData buildPracticeCardData(const LearningCourse& course, const std::vector<WordRef>& deck,
                                       const FlashcardLearningPreferences& prefs, Instant now);

// The same for a lesson without a limit, from what the plan reads of the deck's terms
// (LearningManagerHelper::planFactsOf, one per term) taken at one moment: of the terms it
// reads only their ids, so it may run on any thread while they change. Throws
// std::invalid_argument for a limited lesson or a list of facts of another length.
PracticeCardData buildUnlimitedPracticeCardData(const LearningCourse& course, const std::vector<WordRef>& deck,
                                                const std::vector<LearningManagerHelper::TermPlanFacts>& facts,
                                                const FlashcardLearningPreferences& prefs, Instant now);

namespace PracticeCardFaces {
enum class Face { loading, ready, countdown, noCards };
Face faceOf(const std::optional<PracticeCardData>& data);
// The number on the ready face: min(wordCount, plannedWordsCount), never below 0.
std::int64_t shownCount(const PracticeCardData& d);
// plannedWordsCount - wordCount when wordCount is smaller, else 0.
std::int64_t extraCount(const PracticeCardData& d);
QString toText(Face f);
}  // namespace PracticeCardFaces

class PracticeCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // "loading", "ready", "countdown" or "noCards".
    Q_PROPERTY(QString face READ face NOTIFY changed)
    Q_PROPERTY(int shownCount READ shownCount NOTIFY changed)
    Q_PROPERTY(int extraCount READ extraCount NOTIFY changed)
    // Seconds from the build of the data to the next term due (countdown face).
    Q_PROPERTY(double remainingSeconds READ remainingSeconds NOTIFY changed)
    Q_PROPERTY(bool starting READ starting NOTIFY changed)
    Q_PROPERTY(bool tappable READ tappable NOTIFY changed)
public:
    // Unlimited lessons plan the whole deck: that runs in a worker after this quiet time.
    static constexpr int kUnlimitedDebounceMs = 150;

    explicit PracticeCardModel(QObject* parent = nullptr);
    ~PracticeCardModel() override;

    QString face() const;
    int shownCount() const;
    int extraCount() const;
    double remainingSeconds() const;
    bool starting() const { return starting_; }
    bool tappable() const;
    const std::optional<PracticeCardData>& data() const { return data_; }

    // A tap on the ready face.
    Q_INVOKABLE void start();
    // The countdown ran out: compute afresh.
    Q_INVOKABLE void refresh();
    // A fresh lesson request left with HomeLaunch is taken now (after the frame).
    Q_INVOKABLE void checkLaunchRequest();
    // How far below its place layer `layer` (0 in front) of the stack is drawn at `progress`
    // (0 to 1, linear in time) of the entrance: it rises from (3 - layer) x 15 with the
    // practice card's bounce-out curve, overshooting above its place on the way.
    Q_INVOKABLE static double entranceShift(int layer, double progress);

signals:
    void changed();
    // The lesson screen was opened.
    void lessonOpened();

private:
    void schedule();
    void compute();
    QCoro::Task<void> computeInWorker(int generation);
    QCoro::Task<void> runStart(PracticeCardData data);
    void scheduleLaunchCheck();

    std::optional<PracticeCardData> data_;
    bool failed_ = false;
    bool starting_ = false;
    int generation_ = 0;
    QTimer debounce_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tavirol
