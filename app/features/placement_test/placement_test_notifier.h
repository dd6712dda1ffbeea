#pragma once
// The placement test of onboarding: five words of the chosen pair, drawn from the local
// word dictionaries, swiped as known or unknown. Cards hold temporary, unsaved terms; the
// user's terms and the lesson engine are never touched. One notifier per language pair
// (placementTestPod), kept while the application runs unless a screen disposes it.
#include "base/di/pod.h"
#include "base/di/pod_family.h"
#include "services/logger/logger_service.h"
#include "shared/managers/repetition_word_card.h"
#include "shared/models/language_pair.h"
#include "shared/models/locale_code.h"
#include "shared/models/onboarding_term.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tavirol {

// One word of the local word dictionaries: its own text, and its translations and examples
// by language code.
struct PlacementDictionaryWord {
    QString text;
    std::map<QString, QString> translations;
    std::map<QString, QString> examples;

    std::optional<QString> getTranslation(const QString& languageCode) const;
    std::optional<QString> getExampleOfUse(const QString& languageCode) const;
};

// The dictionary catalogue as the placement test reads it.
class PlacementWordsCatalogue {
public:
    virtual ~PlacementWordsCatalogue() = default;
    // Makes sure the local word dictionaries of the locales are loaded (nothing when nobody
    // is signed in).
    virtual QCoro::Task<void> ensureWordsForLocales(std::vector<LocaleCode> locales) = 0;
    // Every word currently loaded from the local word dictionaries.
    virtual std::vector<PlacementDictionaryWord> loadedWords() const = 0;
};

// Until the catalogue binds its own: nothing to load.
class NoPlacementWordsCatalogue final : public PlacementWordsCatalogue {
public:
    QCoro::Task<void> ensureWordsForLocales(std::vector<LocaleCode>) override { co_return; }
    std::vector<PlacementDictionaryWord> loadedWords() const override { return {}; }
};

extern const Pod<PlacementWordsCatalogue> placementWordsCataloguePod;

struct PlacementTestState {
    static constexpr int kCompletedAnswers = 5;

    std::vector<OnboardingTerm> unknownTerms;
    std::vector<OnboardingTerm> knownTerms;
    std::vector<CardRef> currentStackCards;  // the last card is the top
    bool isInitialized = false;
    bool isFetchingTermsFailed = false;
    LanguagePair languagePair;

    struct Changes {
        std::optional<std::vector<OnboardingTerm>> unknownTerms{};
        std::optional<std::vector<OnboardingTerm>> knownTerms{};
        std::optional<std::vector<CardRef>> currentStackCards{};
        std::optional<bool> isInitialized{};
        std::optional<bool> isFetchingTermsFailed{};
    };
    PlacementTestState copyWith(const Changes& c) const;

    bool operator==(const PlacementTestState&) const = default;
    QString toString() const;

    int currentProgress() const { return static_cast<int>(unknownTerms.size() + knownTerms.size()); }
    bool isPlacementCompleted() const { return currentProgress() >= kCompletedAnswers; }
};

// In QML the notifier is handed out by the screen's owner (it is keyed by pair, never
// created by QML); the screen reads its state through the properties and answers the top
// card with swipeTopAsKnown / swipeTopAsUnknown.
class PlacementTestNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("placement tests come from placementTestPod, one per language pair")
    Q_PROPERTY(bool initialized READ isInitialized NOTIFY stateChanged)
    Q_PROPERTY(bool fetchingTermsFailed READ isFetchingTermsFailed NOTIFY stateChanged)
    Q_PROPERTY(int progress READ progress NOTIFY stateChanged)
    Q_PROPERTY(int completedAnswers READ completedAnswers CONSTANT)
    Q_PROPERTY(bool completed READ isCompleted NOTIFY stateChanged)
    Q_PROPERTY(int cardCount READ cardCount NOTIFY stateChanged)
    Q_PROPERTY(QString topText READ topText NOTIFY stateChanged)
    Q_PROPERTY(QString topTranslation READ topTranslation NOTIFY stateChanged)
    Q_PROPERTY(QString topExample READ topExample NOTIFY stateChanged)
public:
    static constexpr std::size_t kKeptWords = 50;
    static constexpr std::size_t kWordsPerLevel = 10;

    explicit PlacementTestNotifier(LanguagePair pair);

    const PlacementTestState& state() const { return state_; }
    // The words still to draw, by level.
    const std::map<TermProficiency, std::vector<OnboardingTerm>>& remainingByLevel() const { return remaining_; }

    QCoro::Task<void> initialize();
    // The card must be an origin-first card of this test (it carries its word).
    void swipeAsKnownTerm(const CardRef& card);
    void swipeAsUnknownTerm(const CardRef& card);
    void updateCurrentStackWith(TermProficiency level, int count);
    // The top card as answered from QML (nothing when the stack is empty).
    Q_INVOKABLE void swipeTopAsKnown();
    Q_INVOKABLE void swipeTopAsUnknown();
    // Starts initialize() without waiting (its failures are kept in the state).
    Q_INVOKABLE void start();

    bool isInitialized() const { return state_.isInitialized; }
    bool isFetchingTermsFailed() const { return state_.isFetchingTermsFailed; }
    int progress() const { return state_.currentProgress(); }
    static int completedAnswers() { return PlacementTestState::kCompletedAnswers; }
    bool isCompleted() const { return state_.isPlacementCompleted(); }
    int cardCount() const { return static_cast<int>(state_.currentStackCards.size()); }
    QString topText() const;
    QString topTranslation() const;
    QString topExample() const;

    // After this every operation does nothing.
    void dispose() { disposed_ = true; }
    bool isDisposed() const { return disposed_; }

signals:
    void stateChanged();

private:
    void setState(PlacementTestState state);
    static const OnboardingTerm& termOf(const CardRef& card);
    const OnboardingTerm* topTerm() const;

    LanguagePair pair_;
    PlacementTestState state_;
    std::map<TermProficiency, std::vector<OnboardingTerm>> remaining_;
    bool disposed_ = false;
    DevLogger log_{QStringLiteral("PlacementTestNotifier")};
};

// One notifier per language pair (keyed by the pair's text form).
struct PlacementTestPodFamily {
    std::shared_ptr<PlacementTestNotifier> operator()(const LanguagePair& pair) const;
    PodFamily<QString, std::shared_ptr<PlacementTestNotifier>> byText;
};
extern const PlacementTestPodFamily placementTestPod;

}  // namespace tavirol
