#pragma once
// The lesson result flow's view model. Created with the result screen, it takes the end
// time, finds the finished lesson (the engine's ended record, else the newest record of the
// course), starts at the summary (or at the week without a record) and starts its loaders,
// each of which writes only its own field when its value arrives. Next moves forward past
// the steps without content once the local loaders are done; after the last step the flow
// continues the onboarding or goes home. It also holds what the step views decide: the
// summary's texts and chips, the treats sticker, the term lists with their selection, the
// reminder switch and the lesson share.
#include "features/flashcards_learning_result/flashcards_learning_result_ports.h"
#include "features/flashcards_learning_result/flashcards_learning_result_state.h"

#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace tavirol {

class TermViewGridModel;

class FlashcardsLearningResultNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString step READ stepName NOTIFY changed)
    Q_PROPERTY(bool hasSession READ hasSession NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // Summary.
    Q_PROPERTY(QString titleKey READ titleKey NOTIFY changed)
    Q_PROPERTY(QString descriptionKey READ descriptionKey NOTIFY changed)
    Q_PROPERTY(int knownTerms READ knownTerms NOTIFY changed)
    Q_PROPERTY(int newTerms READ newTerms NOTIFY changed)
    Q_PROPERTY(QString durationKey READ durationKey NOTIFY changed)
    Q_PROPERTY(QStringList durationArgs READ durationArgs NOTIFY changed)
    Q_PROPERTY(bool showShare READ showShare NOTIFY changed)
    Q_PROPERTY(bool shareEnabled READ shareEnabled NOTIFY changed)
    // Treats.
    Q_PROPERTY(bool treatsShown READ treatsShown NOTIFY changed)
    Q_PROPERTY(int treatsTotal READ treatsTotal NOTIFY changed)
    Q_PROPERTY(QVariantList treatsLines READ treatsLines NOTIFY changed)
    // Terms: missed [{grid, history}], learned [{text, translation, history, selected}].
    Q_PROPERTY(QVariantList missedTerms READ missedTerms NOTIFY changed)
    Q_PROPERTY(QVariantList learnedTerms READ learnedTerms NOTIFY changed)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY changed)
    Q_PROPERTY(bool allSelected READ allSelected NOTIFY changed)
    Q_PROPERTY(bool marking READ marking NOTIFY changed)
    // Reminders.
    Q_PROPERTY(bool permissionBusy READ permissionBusy NOTIFY changed)
public:
    explicit FlashcardsLearningResultNotifier(QObject* parent = nullptr);
    ~FlashcardsLearningResultNotifier() override;

    const FlashcardsLearningResultState& state() const { return state_; }
    bool isFirstStudyDay() const { return isFirstStudyDay_; }
    // The local loaders (all but the treats) have finished.
    bool loadersSettled() const { return pendingLoaders_ == 0; }

    QString stepName() const { return FlashcardsLearningResultSteps::name(state_.currentStep); }
    bool hasSession() const { return state_.lastSession.has_value(); }
    bool busy() const { return nextRequested_; }
    QString titleKey() const;
    QString descriptionKey() const;
    int knownTerms() const;
    int newTerms() const;
    QString durationKey() const { return duration().key; }
    QStringList durationArgs() const { return duration().args; }
    bool showShare() const;
    bool shareEnabled() const { return shareData_.has_value() && !sharing_; }
    bool treatsShown() const;
    int treatsTotal() const;
    QVariantList treatsLines() const;
    QVariantList missedTerms() const;
    QVariantList learnedTerms() const;
    int selectedCount() const { return static_cast<int>(selected_.size()); }
    bool allSelected() const;
    bool marking() const { return marking_; }
    bool permissionBusy() const { return permissionBusy_; }

    // Moves to the next step that is not skipped, or ends the flow.
    Q_INVOKABLE void nextStep();
    Q_INVOKABLE void toggleLearned(int index);
    Q_INVOKABLE void selectAllLearned();
    Q_INVOKABLE void clearLearnedSelection();
    // Marks the selection as learned, then moves on; a failure keeps the step.
    Q_INVOKABLE void markSelectedAndContinue();
    // The reminder switch: asks for the permission, then moves on.
    Q_INVOKABLE void togglePermissions();
    Q_INVOKABLE void openMissedTerm(int index);
    // Shares the lesson card, drawn in the window of `context`.
    Q_INVOKABLE void shareLesson(QQuickItem* context = nullptr);
    Q_INVOKABLE void playSuccessSound();
    Q_INVOKABLE void playTreatLandSound();
    // The first letter upper-cased, the rest lower-cased.
    Q_INVOKABLE QString capitalize(const QString& text) const;
    // The inline markup of a translated text (bold, italic, primary) as styled text.
    Q_INVOKABLE QString inlineFormatted(const QString& text, const QColor& primary) const;

    QCoro::Task<void> markSelected();
    QCoro::Task<void> runTogglePermissions();

signals:
    void changed();
    // The flow moved on or ended (tests wait for it).
    void stepChanged();
    void finished();

private:
    KeyText duration() const;
    void update(const std::function<void(FlashcardsLearningResultState&)>& change);
    QCoro::Task<void> init();
    void startLoaders();
    void loaderDone();
    void performNextStep();
    QCoro::Task<void> finishFlow();
    QCoro::Task<void> loadTreatsTally();
    QCoro::Task<void> loadMissedTerms();
    QCoro::Task<void> loadLearnedTerms();
    QCoro::Task<void> setShouldAskForNotifications();
    QCoro::Task<void> setIsStreakShowedToday();
    QCoro::Task<void> setIsFirstStudyDay();
    QCoro::Task<void> loadShareData();
    QCoro::Task<void> runShare(QPointer<QQuickItem> context);
    void rebuildMissedGrids();

    std::shared_ptr<FlashcardsLearningResultServices> services_;
    FlashcardsLearningResultState state_;
    bool isFirstStudyDay_ = false;
    int pendingLoaders_ = 1;  // the lesson lookup, then each local loader
    bool nextRequested_ = false;
    bool ended_ = false;
    QSet<std::int64_t> selected_;
    bool marking_ = false;
    bool permissionBusy_ = false;
    std::optional<LessonShareData> shareData_;
    bool sharing_ = false;
    std::vector<QPointer<TermViewGridModel>> missedGrids_;
};

}  // namespace tavirol
