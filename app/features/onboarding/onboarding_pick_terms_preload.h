#pragma once
// The term preloads of the onboarding: OnboardingPickTermsPreloadController fetches
// suggested terms for a set of answers in the background, one wanted request at a time, so
// that the pick-terms grid and the mascot page appear filled; FetchedWords picks the
// mascot's words. A request is named by a key of its inputs; the same key is not fetched
// twice, a newer key or a reset drops a late result.
#include "features/dictionary_pick_terms/dictionary_pick_terms_state.h"
#include "services/logger/logger_service.h"
#include "shared/models/learning_course.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tavirol {

// One running preload; `ended` tells its waiters.
class OnboardingPreloadFlight : public QObject {
    Q_OBJECT
public:
    bool hasEnded() const { return ended_; }
    void end() {
        ended_ = true;
        emit ended();
    }

signals:
    void ended();

private:
    bool ended_ = false;
};

class OnboardingPickTermsPreloadController : public QObject {
    Q_OBJECT
public:
    OnboardingPickTermsPreloadController(int targetCount, bool useInterestPicks, bool warmUpPictures, QObject* parent = nullptr);
    ~OnboardingPickTermsPreloadController() override;

    // Begins a preload for these inputs without waiting.
    void start(std::vector<QString> levels, std::optional<LearningCourse> course, std::optional<QString> proficiency,
               std::vector<QString> interests = {});
    // Begins it when needed and completes once the preload of the current key has ended.
    QCoro::Task<void> ensurePreloaded(std::vector<QString> levels, std::optional<LearningCourse> course,
                                      std::optional<QString> proficiency, std::vector<QString> interests = {});
    // Whether the pick-terms page can be shown: the preload ended (retried once after a
    // failure) with at least the target count. True also marks the flow started.
    QCoro::Task<bool> hasAvailable(std::vector<QString> levels, std::optional<LearningCourse> course,
                                   std::vector<QString> interests, std::optional<QString> proficiency);
    void reset();
    void markFlowStarted() { flowStarted_ = true; }

    const std::vector<PickSuggestion>& suggestions() const { return suggestions_; }
    // The pick-terms grid's parameters, opening with the current suggestions.
    DictionaryPickTermsParams paramsFor(std::vector<QString> levels, const std::optional<LearningCourse>& course) const;

    int targetCount() const { return targetCount_; }
    bool flowStarted() const { return flowStarted_; }
    bool failed() const { return failed_; }
    bool insufficient() const { return insufficient_; }
    int suggestionsVersion() const { return version_; }
    std::optional<QString> currentKey() const { return currentKey_; }

signals:
    // The suggestions were replaced.
    void suggestionsVersionChanged(int version);

private:
    struct Request {
        QString key;
        LearningCourse course;
        std::vector<QString> levels;
        std::vector<QString> interests;
        std::vector<std::int64_t> excludedSenseIds;
    };
    QCoro::Task<std::optional<Request>> buildRequest(std::vector<QString> levels, std::optional<LearningCourse> course,
                                                     std::optional<QString> proficiency, std::vector<QString> interests);
    QCoro::Task<void> startTask(std::vector<QString> levels, std::optional<LearningCourse> course,
                                std::optional<QString> proficiency, std::vector<QString> interests);
    void begin(Request request, bool clearRetried);
    QCoro::Task<void> preload(Request request, std::shared_ptr<OnboardingPreloadFlight> flight);
    QCoro::Task<void> waitForInFlight();
    void replaceSuggestions(std::vector<PickSuggestion> suggestions);

    const int targetCount_;
    const bool useInterestPicks_;
    const bool warmUpPictures_;
    DevLogger log_{QStringLiteral("OnboardingPickTermsPreload")};
    std::optional<QString> currentKey_;
    std::shared_ptr<OnboardingPreloadFlight> inFlight_;
    std::vector<PickSuggestion> suggestions_;
    bool failed_ = false;
    bool insufficient_ = false;
    bool retried_ = false;
    bool flowStarted_ = false;
    std::uint64_t generation_ = 0;
    int version_ = 0;
    // Cleared on destruction, so that running work ends without touching this object.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The words the mascot introduction shows.
struct FetchedWords {
    QString mainWord;
    QStringList otherWords;

    bool operator==(const FetchedWords&) const = default;

    // Trimmed, without blanks and repeats; the main word is the first of 2 to 8 characters
    // (else the shortest, the earliest of equals), the others those of at most 12
    // characters, at most 4. Lengths count user-perceived characters. Without words: the
    // fallback and nothing else.
    static FetchedWords pick(const QStringList& words, const QString& fallback);
};

// The number of user-perceived characters (grapheme clusters) of a text.
int graphemeCount(const QString& text);

}  // namespace tavirol
