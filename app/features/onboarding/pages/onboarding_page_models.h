#pragma once
// The view models of the onboarding pages, one per page. Each reads the answers from the
// one onboarding view model (onboardingPod), writes them through its setters and tells its
// QML what to show: the options with their marks, whether continue shows, the titles, the
// motivation cards and rows, the preparing page's count and chips, the placement test.
// The page frame (OnboardingScreenWrapper) moves on; a page never pushes the next page.
#include "base/di/pod.h"
#include "features/flashcards_learning/flashcards_stack.h"
#include "features/languages/languages_list_model.h"
#include "features/onboarding/onboarding_screen_wrapper_model.h"
#include "features/onboarding/onboarding_view_model.h"
#include "services/logger/logger_service.h"
#include "shared/models/dictionary_collection.h"
#include "shared/models/language_pair.h"
#include "shared/models/learning_course.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tavirol {

class FamilySubscription;
class PlacementTestNotifier;

// What the pages reach beyond the onboarding view model: feedback, the course, the pair.
class OnboardingPageServices {
public:
    virtual ~OnboardingPageServices() = default;
    // A tap on an option: the selection-click haptic, then the select sound.
    virtual void selectionFeedback() = 0;
    virtual void lightImpact() = 0;
    virtual void playPositiveSound() = 0;
    // Makes the course current, pushes the courses and saves the profile.
    virtual QCoro::Task<void> addLearningCourse(LearningCourse course) = 0;
    virtual LanguagePair currentLanguagePair() const = 0;
    // Asks the onboarding for its next step without waiting (OnboardingViewModel).
    virtual void nextOnboardingStep(int skipCount) = 0;
    // Whether the placement test is a step of the order: the preparing page then builds the
    // test instead of the word dictionaries.
    virtual bool placementTestActive() const = 0;
};

// The haptics, the player service and the profile service.
class AppOnboardingPageServices final : public OnboardingPageServices {
public:
    void selectionFeedback() override;
    void lightImpact() override;
    void playPositiveSound() override;
    QCoro::Task<void> addLearningCourse(LearningCourse course) override;
    LanguagePair currentLanguagePair() const override;
    void nextOnboardingStep(int skipCount) override;
    bool placementTestActive() const override;
};

extern const Pod<OnboardingPageServices> onboardingPageServicesPod;

// ---------------------------------------------------------------------------------------
// Question pages: proficiency, goals, interests, age, learning time.

// One option of a question page.
struct OnboardingOption {
    QString name;      // the value name
    QString labelKey;
    QStringList labelArgs;
    QString subtitleKey;  // learning time only
    QString icon;
    bool selected = false;
};

class OnboardingQuestionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("one of the question pages' models")
    // [{name, label, subtitle, icon, selected}], labels in the interface language
    Q_PROPERTY(QVariantList options READ optionsForQml NOTIFY changed)
    Q_PROPERTY(bool showContinue READ showContinue NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    // The value the peeking mascot hops on ("" when it watches none).
    Q_PROPERTY(QString peekTrigger READ peekTrigger NOTIFY changed)
public:
    explicit OnboardingQuestionModel(QObject* parent = nullptr);
    ~OnboardingQuestionModel() override;

    virtual std::vector<OnboardingOption> options() const = 0;
    virtual bool showContinue() const = 0;
    virtual QString title() const = 0;
    virtual QString subtitle() const { return {}; }
    virtual QString peekTrigger() const { return {}; }
    // A tap on the option: the feedback, then the setter.
    Q_INVOKABLE void tap(int index);

signals:
    void changed();

protected:
    virtual void choose(const QString& name) = 0;
    const OnboardingViewModelState& state() const;
    static QString translate(const QString& key, const QStringList& args = {});
    DevLogger log_{QStringLiteral("OnboardingPages")};

private:
    QVariantList optionsForQml() const;
};

class OnboardingProficiencyQuestionModel : public tavirol::OnboardingQuestionModel {
    Q_OBJECT
    QML_ELEMENT
public:
    using OnboardingQuestionModel::OnboardingQuestionModel;
    // a0, a1, b1, b2Plus: a2 is never offered.
    static const std::vector<OnboardingProficiency>& offered();
    std::vector<OnboardingOption> options() const override;
    bool showContinue() const override { return state().proficiency.has_value(); }
    // "onboarding.proficiency.title" with the learning language's name, or the default.
    QString title() const override;
    QString peekTrigger() const override;

protected:
    void choose(const QString& name) override;
};

class OnboardingGoalsQuestionModel : public tavirol::OnboardingQuestionModel {
    Q_OBJECT
    QML_ELEMENT
public:
    using OnboardingQuestionModel::OnboardingQuestionModel;
    std::vector<OnboardingOption> options() const override;
    bool showContinue() const override { return !state().goals.empty(); }
    QString title() const override;
    QString subtitle() const override;
    QString peekTrigger() const override { return QString::number(state().goals.size()); }

protected:
    void choose(const QString& name) override;
};

class OnboardingInterestsQuestionModel : public tavirol::OnboardingQuestionModel {
    Q_OBJECT
    QML_ELEMENT
public:
    using OnboardingQuestionModel::OnboardingQuestionModel;
    std::vector<OnboardingOption> options() const override;
    bool showContinue() const override { return !state().interests.empty(); }
    QString title() const override;
    QString subtitle() const override;

protected:
    void choose(const QString& name) override;
};

class OnboardingAgeQuestionModel : public tavirol::OnboardingQuestionModel {
    Q_OBJECT
    QML_ELEMENT
public:
    using OnboardingQuestionModel::OnboardingQuestionModel;
    std::vector<OnboardingOption> options() const override;
    bool showContinue() const override { return state().age.has_value(); }
    QString title() const override;
    QString peekTrigger() const override;

protected:
    void choose(const QString& name) override;
};

class OnboardingLearningTimeModel : public tavirol::OnboardingQuestionModel {
    Q_OBJECT
    QML_ELEMENT
    // The chosen time's value name, "" before a choice (the watering scene's plant).
    Q_PROPERTY(QString learningTime READ learningTime NOTIFY changed)
public:
    using OnboardingQuestionModel::OnboardingQuestionModel;
    std::vector<OnboardingOption> options() const override;
    bool showContinue() const override { return state().learningTime.has_value(); }
    QString title() const override;
    QString learningTime() const;

protected:
    void choose(const QString& name) override;
};

// ---------------------------------------------------------------------------------------
// Language pages.

// The learning-language list, or the translation list (without the learning language).
class OnboardingLanguageChoiceModel : public tavirol::OnboardingSubmitAction {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("one of the language pages' models")
    Q_PROPERTY(tavirol::LanguagesListModel* list READ list CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool showContinue READ showContinue NOTIFY changed)
public:
    explicit OnboardingLanguageChoiceModel(QObject* parent = nullptr);
    ~OnboardingLanguageChoiceModel() override;

    LanguagesListModel* list() { return &list_; }
    bool loading() const { return loading_; }
    virtual bool showContinue() const = 0;

signals:
    void changed();

protected:
    void watchCatalogue();
    void refresh();
    virtual std::vector<LearningLanguage> shown(const std::vector<LearningLanguage>& catalogue) const { return catalogue; }
    virtual std::optional<LearningLanguage> selected() const = 0;
    virtual void chosen(const LearningLanguage& language) = 0;
    // The catalogue as it arrived, before it is filtered.
    virtual void catalogueShown(const std::vector<LearningLanguage>&) {}
    const OnboardingViewModelState& state() const;
    DevLogger log_{QStringLiteral("OnboardingPages")};

private:
    LanguagesListModel list_;
    bool loading_ = true;
    QString uiLocale_;
    std::unique_ptr<FamilySubscription> subscription_;
};

class OnboardingLearningLanguageModel : public tavirol::OnboardingLanguageChoiceModel {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit OnboardingLearningLanguageModel(QObject* parent = nullptr);
    bool showContinue() const override { return state().originLanguage.has_value(); }

protected:
    std::optional<LearningLanguage> selected() const override { return state().originLanguage; }
    void chosen(const LearningLanguage& language) override;
};

class OnboardingTranslationLanguageModel : public tavirol::OnboardingLanguageChoiceModel {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit OnboardingTranslationLanguageModel(QObject* parent = nullptr);
    bool showContinue() const override { return state().translationLanguage.has_value(); }
    // Awaits adding the course of the two languages; a failure keeps the page.
    QCoro::Task<std::optional<bool>> onSubmit() override;

protected:
    std::vector<LearningLanguage> shown(const std::vector<LearningLanguage>& catalogue) const override;
    std::optional<LearningLanguage> selected() const override { return state().translationLanguage; }
    void chosen(const LearningLanguage& language) override;
    void catalogueShown(const std::vector<LearningLanguage>& catalogue) override;

private:
    QCoro::Task<void> offerInterfaceLanguage(LocaleCode locale);
    bool renamePending_ = false;
};

class OnboardingLanguageMotivationModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int rank READ rank NOTIFY changed)
    Q_PROPERTY(QString subtitleKey READ subtitleKey NOTIFY changed)
    // The subtitle, translated with the language's name.
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString medalText READ medalText NOTIFY changed)
public:
    explicit OnboardingLanguageMotivationModel(QObject* parent = nullptr);
    int rank() const;
    static QString subtitleKeyFor(int rank);
    QString subtitleKey() const { return subtitleKeyFor(rank()); }
    QString subtitle() const;
    QString medalText() const;

signals:
    void changed();
};

// ---------------------------------------------------------------------------------------
// Motivation pages.

class OnboardingGoalsMotivationModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // [{goal, picture, title, description}], in the order chosen; description is rich text
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    Q_PROPERTY(bool showDots READ showDots NOTIFY changed)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
public:
    static constexpr int kAutoplayMs = 3000;
    static constexpr int kMoveMs = 800;

    explicit OnboardingGoalsMotivationModel(QObject* parent = nullptr);
    QVariantList cards() const;
    bool showDots() const;
    int currentIndex() const { return currentIndex_; }
    void setCurrentIndex(int index);
    // The next card for the autoplay; none at the last (no wrap).
    Q_INVOKABLE int nextIndex() const;

signals:
    void changed();
    void currentIndexChanged();

private:
    int currentIndex_ = 0;
};

// One row of the interests page: one category and its collections.
struct OnboardingCollectionRowData {
    QString key;  // the category id
    QString title;
    int index = 0;
    std::vector<DictionaryCollection> collections;
};

class OnboardingInterestsMotivationModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // [{key, title, index, collections: [{id, title, count, imageUrl, thumbnailUrl}]}]
    Q_PROPERTY(QVariantList rows READ rowsForQml NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(int loopCounter READ loopCounter NOTIFY loopCounterChanged)
public:
    static constexpr int kTilesPerRow = 4;

    explicit OnboardingInterestsMotivationModel(QObject* parent = nullptr);
    // Rows in catalogue order, one per category with collections, titles for the interface.
    static std::vector<OnboardingCollectionRowData> buildRows(
        const std::vector<DictionaryCategory>& categories,
        const std::function<std::vector<DictionaryCollection>(const DictionaryCategory&)>& collectionsOf,
        const LocaleCode& uiLocale);
    std::vector<OnboardingCollectionRowData> rows() const;
    bool loading() const;
    int loopCounter() const { return loopCounter_; }
    // The column reached its end.
    Q_INVOKABLE void loopReported();
    // Fetches the English catalogue with interface titles (failures are ignored).
    Q_INVOKABLE void load();

signals:
    void changed();
    void loopCounterChanged();

private:
    QVariantList rowsForQml() const;
    QCoro::Task<void> fetch();
    int loopCounter_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    DevLogger log_{QStringLiteral("OnboardingPages")};

public:
    ~OnboardingInterestsMotivationModel() override { *alive_ = false; }
};

// ---------------------------------------------------------------------------------------
// The preparing page and the placement test.

class OnboardingPreparingModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The count's animation value, 0...1 over kDurationMs; the page's animation writes it.
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY changed)
    Q_PROPERTY(double effectiveProgress READ effectiveProgress NOTIFY changed)
    Q_PROPERTY(int percent READ percent NOTIFY changed)
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(bool skipNext READ skipNext NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool continueEnabled READ continueEnabled NOTIFY changed)
    Q_PROPERTY(QString topMessage READ topMessage NOTIFY changed)
    Q_PROPERTY(QStringList chips READ chips NOTIFY answersChanged)
    Q_PROPERTY(int visibleChips READ visibleChips NOTIFY changed)
    Q_PROPERTY(QStringList words READ words NOTIFY answersChanged)
    Q_PROPERTY(bool placementBranch READ placementBranch CONSTANT)
public:
    static constexpr int kDurationMs = 5500;
    static constexpr double kCap = 0.85;
    static constexpr int kMaxChips = 4;

    explicit OnboardingPreparingModel(QObject* parent = nullptr);
    ~OnboardingPreparingModel() override;

    // ---- the rules, as pure functions ----
    static double effectiveProgressOf(double progress, bool ready);
    static QString topMessageKey(double effectiveProgress, bool ready, bool placementTestActive);
    // The progress at which chip i shows: 0.2, 0.45, 0.7, 0.95.
    static double chipThreshold(int index);
    static int visibleChipsAt(double effectiveProgress, int chipCount);
    // The answers' texts in order (language, level, goals, interests), empty ones dropped,
    // at most four.
    static QStringList answersFor(const OnboardingViewModelState& state, const QString& uiLocale);

    double progress() const { return progress_; }
    void setProgress(double p);
    double effectiveProgress() const { return effectiveProgressOf(progress_, ready_); }
    int percent() const;
    bool ready() const { return ready_; }
    bool skipNext() const { return skipNext_; }
    bool loading() const { return !ready_ || effectiveProgress() < 1.0; }
    bool continueEnabled() const { return ready_ && effectiveProgress() >= 1.0; }
    QString topMessage() const;
    QStringList chips() const;
    int visibleChips() const { return visibleChipsAt(effectiveProgress(), static_cast<int>(chips().size())); }
    QStringList words() const;
    bool placementBranch() const { return placementBranch_; }
    int positiveSounds() const { return positiveSounds_; }

    // Starts the work of the branch (the page calls it after its first frame).
    Q_INVOKABLE void start();
    // The count reached its end: the right-answer sound when the work was done first.
    Q_INVOKABLE void progressCompleted();
    // Continue: a light haptic, then the next step (skipping one when told to).
    Q_INVOKABLE void continueTapped();
    // Back: discards the placement test of the pair.
    Q_INVOKABLE void backPressed();

signals:
    void changed();
    void answersChanged();

private:
    void setReady(bool skipNext);
    void followPlacementTest();
    QCoro::Task<void> prepareDictionaries(LanguagePair pair);

    double progress_ = 0;
    bool ready_ = false;
    bool skipNext_ = false;
    bool placementBranch_ = false;
    int positiveSounds_ = 0;
    LanguagePair pair_;
    std::shared_ptr<PlacementTestNotifier> placement_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    DevLogger log_{QStringLiteral("OnboardingPages")};
};

// The placement test page: the test's cards as the lesson's card stack shows them (swipe
// left: don't know, right: know), the progress bar, and the one request for the next step.
class OnboardingPlacementTestModel : public tavirol::FlashcardsStackSource {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* test READ test CONSTANT)
    // "n/5"
    Q_PROPERTY(QString progressLabel READ progressLabel NOTIFY changed)
    Q_PROPERTY(int progress READ progress NOTIFY changed)
    Q_PROPERTY(bool showProgress READ showProgress NOTIFY changed)
    Q_PROPERTY(bool nextStepAsked READ nextStepAsked NOTIFY changed)
public:
    explicit OnboardingPlacementTestModel(QObject* parent = nullptr);
    ~OnboardingPlacementTestModel() override;

    QObject* test() const;
    QString progressLabel() const;
    int progress() const;
    bool showProgress() const;
    bool nextStepAsked() const { return nextStepAsked_; }
    FlashcardsStackModel& stack() { return stack_; }
    FlashcardsStackState& stackState() { return stackState_; }
    QObject* stackObject() override { return &stack_; }
    QObject* stackStateObject() override { return &stackState_; }
    // No answers once the next step is asked for.
    bool blocked() const override { return !notifier_ || nextStepAsked_; }
    void swipeLeft() override { swipeUnknown(); }
    void swipeRight() override { swipeKnown(); }

    // After the first frame: builds the test.
    Q_INVOKABLE void start();
    Q_INVOKABLE void swipeKnown();
    Q_INVOKABLE void swipeUnknown();
    // A card turned over (the stack's drag state tells it).
    Q_INVOKABLE void flipped();
    // The close button and the back gesture: the leave sheet; "leave" goes on.
    Q_INVOKABLE void closeRequested();

signals:
    void changed();

private:
    void check();
    void resetSide();
    void askNextStep();
    QCoro::Task<void> askToLeave();

    std::shared_ptr<PlacementTestNotifier> notifier_;
    FlashcardsStackModel stack_;
    FlashcardsStackState stackState_;
    bool frontSide_ = true;
    bool nextStepAsked_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    DevLogger log_{QStringLiteral("OnboardingPages")};
};

}  // namespace tavirol
