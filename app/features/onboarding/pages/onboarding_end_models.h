#pragma once
// The view models of the last onboarding pages: the word-map, streak and mascot
// introductions, the first pick of terms and its motivation page, the reminder set-up, the
// home-screen widget introduction with its guide, the rating request, the sign-up success
// and the restore page. Each decides what its QML shows and reaches the flow, feedback,
// terms, widget and store through OnboardingEndServices (onboarding_end_ports.h).
#include "features/dictionary_pick_terms/dictionary_pick_terms_state.h"
#include "features/onboarding/onboarding_pick_terms_preload.h"
#include "features/onboarding/onboarding_screen_wrapper_model.h"
#include "services/logger/logger_service.h"
#include "shared/models/profile.h"
#include "shared/services/languages_service/learning_language.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tavirol {

class DictionaryPickTermsController;
class HomeWidgetGuideController;

// ---------------------------------------------------------------------------------------
// Word-map introduction.

class OnboardingUniverseMapIntroModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool moving READ moving NOTIFY changed)
public:
    explicit OnboardingUniverseMapIntroModel(QObject* parent = nullptr);
    ~OnboardingUniverseMapIntroModel() override;
    bool moving() const { return moving_; }
    // Continue: the next step, once.
    Q_INVOKABLE void continueTapped();

signals:
    void changed();

private:
    QCoro::Task<void> moveOn();
    bool moving_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    DevLogger log_{QStringLiteral("OnboardingPages")};
};

// ---------------------------------------------------------------------------------------
// Streak introduction.

class OnboardingStreakInfoModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The high five was given (the page's second face, Continue shown).
    Q_PROPERTY(bool started READ started NOTIFY changed)
    Q_PROPERTY(bool tapped READ tapped NOTIFY changed)
public:
    static constexpr int kFadeMs = 350;
    static constexpr int kPulseMs = 1300;
    static constexpr int kBurstMs = 450;

    explicit OnboardingStreakInfoModel(QObject* parent = nullptr) : QObject(parent) {}
    bool started() const { return started_; }
    bool tapped() const { return tapped_; }
    // A tap on the high five: the first one plays the mascot sound and answers true; any
    // later one does nothing and answers false.
    Q_INVOKABLE bool highFive();
    // The high five's animation is over: the heavy haptic, the streak sound 450 ms later,
    // then the streak face. Only once.
    Q_INVOKABLE void start();

signals:
    void changed();

private:
    bool tapped_ = false;
    bool started_ = false;
    DevLogger log_{QStringLiteral("OnboardingPages")};
};

// ---------------------------------------------------------------------------------------
// Mascot pages.

// The count-up of the mascot motivation: the animation's time 0...1 over kDurationMs runs
// through an interval from 20 % to 100 % with an ease-out cubic curve.
namespace OnboardingCountUpMath {
inline constexpr int kDurationMs = 1600;
double valueAt(double time);
// round(valueAt(time) * target) followed by "%".
QString textAt(double time, int target);
}  // namespace OnboardingCountUpMath

class OnboardingCountUpModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int target READ target WRITE setTarget NOTIFY changed)
    // The animation's time, 0...1; the page's animation writes it.
    Q_PROPERTY(double time READ time WRITE setTime NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    // What accessibility reads: the final value.
    Q_PROPERTY(QString accessibleText READ accessibleText NOTIFY changed)
    Q_PROPERTY(int durationMs READ durationMs CONSTANT)
public:
    explicit OnboardingCountUpModel(QObject* parent = nullptr) : QObject(parent) {}
    int target() const { return target_; }
    void setTarget(int target);
    double time() const { return time_; }
    void setTime(double time);
    QString text() const { return OnboardingCountUpMath::textAt(time_, target_); }
    QString accessibleText() const { return QString::number(target_) + QLatin1Char('%'); }
    int durationMs() const { return OnboardingCountUpMath::kDurationMs; }

signals:
    void changed();

private:
    int target_ = 78;
    double time_ = 0;
};

class OnboardingMascotIntroModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString mainWord READ mainWord NOTIFY changed)
    Q_PROPERTY(QStringList otherWords READ otherWords NOTIFY changed)
    Q_PROPERTY(bool isScriptBased READ isScriptBased NOTIFY changed)
public:
    explicit OnboardingMascotIntroModel(QObject* parent = nullptr);
    // The mascot's words, else the learning language's own name up to its first "(".
    static FetchedWords wordsFor(const QStringList& words, const std::optional<LearningLanguage>& language);
    QString mainWord() const;
    QStringList otherWords() const;
    bool isScriptBased() const;

signals:
    void changed();

private:
    FetchedWords words() const;
    DevLogger log_{QStringLiteral("OnboardingPages")};
};

// ---------------------------------------------------------------------------------------
// The first pick of terms.

class OnboardingPickTermsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The page's grid controller; the model gives it the onboarding's parameters.
    Q_PROPERTY(QObject* controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(QString instruction READ instruction NOTIFY changed)
    // "idle", "loading" or "success"
    Q_PROPERTY(QString submitStatus READ submitStatus NOTIFY changed)
    Q_PROPERTY(bool skipHandled READ skipHandled NOTIFY changed)
public:
    static constexpr int kAfterSaveMs = 450;

    explicit OnboardingPickTermsModel(QObject* parent = nullptr);
    ~OnboardingPickTermsModel() override;

    QObject* controller() const;
    void setController(QObject* controller);
    // "onboarding.pick_terms.instruction_ready" when complete, else "...instruction_few".
    static QString instructionKey(bool completed);
    QString instruction() const;
    QString submitStatus() const { return submitStatus_; }
    bool skipHandled() const { return skipHandled_; }

    // A grid state: when it says there is nothing to pick (the first time only), the
    // pick-terms part of the flow is passed over.
    void stateSeen(const DictionaryPickTermsViewModelState& state);
    // The ids in `after` that are not in `before`, in the order of `after`.
    static std::vector<std::int64_t> newIds(const std::vector<std::int64_t>& before, const std::vector<std::int64_t>& after);

    // Saves the picks (source onboarding), plays the word-added sound, waits 450 ms and moves
    // on; a failure shows the error toast and keeps the picks. Nothing before the pick is
    // complete or while a save runs.
    Q_INVOKABLE void submit();
    QCoro::Task<void> runSubmit();

signals:
    void controllerChanged();
    void changed();

private:
    void gridChanged();
    bool completed() const;

    QPointer<DictionaryPickTermsController> controller_;
    bool skipHandled_ = false;
    QString submitStatus_ = QStringLiteral("idle");
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    DevLogger log_{QStringLiteral("OnboardingPages")};
};

class OnboardingPickTermsMotivationModel : public tavirol::OnboardingSubmitAction {
    Q_OBJECT
    QML_ELEMENT
    // The current course's term ids in the deck's order.
    Q_PROPERTY(QVariantList termIds READ termIds NOTIFY changed)
public:
    explicit OnboardingPickTermsMotivationModel(QObject* parent = nullptr);
    ~OnboardingPickTermsMotivationModel() override;
    QVariantList termIds() const { return termIds_; }
    // Prepares the first lesson; false keeps the page.
    QCoro::Task<std::optional<bool>> onSubmit() override;
    // Leaving backwards: deletes the terms the pick saved (only those); a failure is logged
    // and keeps them.
    Q_INVOKABLE void back();
    QCoro::Task<void> deletePicked();

signals:
    void changed();

private:
    QVariantList termIds_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    DevLogger log_{QStringLiteral("OnboardingPages")};
};

// ---------------------------------------------------------------------------------------
// Reminder set-up.

class OnboardingNotificationsScheduleModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool smart READ smart NOTIFY changed)
    // The fixed reminder hour, 6...24.
    Q_PROPERTY(int hour READ hour NOTIFY changed)
    // The hour the sky shows: the local hour (at least 6) when smart, else the fixed hour.
    Q_PROPERTY(int skyHour READ skyHour NOTIFY changed)
    // The fixed hour as a 24-hour time, "24:00" at the end of the day.
    Q_PROPERTY(QString hourLabel READ hourLabel NOTIFY changed)
    Q_PROPERTY(bool submitting READ submitting NOTIFY changed)
    Q_PROPERTY(bool compact READ compact CONSTANT)
public:
    static constexpr int kMinHour = 6;
    static constexpr int kMaxHour = 24;

    explicit OnboardingNotificationsScheduleModel(QObject* parent = nullptr);
    ~OnboardingNotificationsScheduleModel() override;

    static int skyHourFor(bool smart, int hour, const QDateTime& localNow);
    // "HH:00" in 24-hour form; 24 gives "24:00" (a time of day has no 24:00).
    static QString hourLabelOf(int hour);

    bool smart() const;
    int hour() const;
    int skyHour() const;
    QString hourLabel() const { return hourLabelOf(hour()); }
    bool submitting() const { return submitting_; }
    bool compact() const;

    // A tap on a mode card: the unselected one gives the selection feedback and switches.
    Q_INVOKABLE void chooseSmart(bool smart);
    Q_INVOKABLE void setHour(int hour);
    // Continue: the reminder switch, the permission, the reward or the settings dialog, then
    // the next step (none of it after the page has gone).
    Q_INVOKABLE void submit();
    QCoro::Task<void> runSubmit();

signals:
    void changed();

private:
    bool submitting_ = false;
    DevLogger log_{QStringLiteral("OnboardingPages")};
};

// ---------------------------------------------------------------------------------------
// Home-screen widget introduction.

class OnboardingHomeWidgetModel : public tavirol::OnboardingSubmitAction {
    Q_OBJECT
    QML_ELEMENT
    // The page's guide controller (source "onboarding"), active while the guide is open.
    Q_PROPERTY(QObject* guide READ guide WRITE setGuide NOTIFY changed)
    Q_PROPERTY(bool guideOpen READ guideOpen NOTIFY changed)
    Q_PROPERTY(bool leaving READ leaving NOTIFY changed)
    // The preview's example terms of the chosen languages.
    Q_PROPERTY(QVariantList examples READ examples NOTIFY examplesChanged)
    Q_PROPERTY(bool compact READ compact CONSTANT)
public:
    explicit OnboardingHomeWidgetModel(QObject* parent = nullptr);
    ~OnboardingHomeWidgetModel() override;

    QObject* guide() const;
    void setGuide(QObject* guide);
    bool guideOpen() const { return guideOpen_; }
    bool leaving() const { return leaving_; }
    QVariantList examples() const { return examples_; }
    bool compact() const;

    // The introduction's add: the system's offer to place the widget moves on; without it
    // (refused, failed, none) the guide opens unless the widget already stands. The guide's
    // main button: its next step; yes only when the guide is finished.
    QCoro::Task<std::optional<bool>> onSubmit() override;
    // "Later": the analytics event and the next step; ignored while leaving.
    Q_INVOKABLE void later();
    QCoro::Task<void> runLater();
    // Back on the guide: one step back; from the first step the introduction returns.
    Q_INVOKABLE void guideBack();

signals:
    void changed();
    void examplesChanged();

private:
    void setGuideOpen(bool open);
    void refreshExamples();
    QPointer<HomeWidgetGuideController> guide_;
    bool guideOpen_ = false;
    bool leaving_ = false;
    QString examplesKey_;
    QVariantList examples_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    DevLogger log_{QStringLiteral("OnboardingPages")};
};

// ---------------------------------------------------------------------------------------
// Rating request, sign-up success, restore.

class OnboardingRatingModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool rated READ rated NOTIFY changed)
    // The space above the content: 12 on a compact screen, else 16.
    Q_PROPERTY(double topGap READ topGap CONSTANT)
public:
    explicit OnboardingRatingModel(QObject* parent = nullptr) : QObject(parent) {}
    bool rated() const { return rated_; }
    double topGap() const;
    // Once: rated, the date of the last review request, and the store's prompt (not awaited).
    Q_INVOKABLE void leaveRating();
    // "I rated": the next step.
    Q_INVOKABLE void continueTapped();

signals:
    void changed();

private:
    bool rated_ = false;
    DevLogger log_{QStringLiteral("OnboardingPages")};
};

class OnboardingSignUpSuccessModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool compact READ compact CONSTANT)
public:
    explicit OnboardingSignUpSuccessModel(QObject* parent = nullptr) : QObject(parent) {}
    bool compact() const;
    // The last step: completion, then home.
    Q_INVOKABLE void finish();

private:
    DevLogger log_{QStringLiteral("OnboardingPages")};
};

class OnboardingRestoreSessionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool acted READ acted NOTIFY changed)
public:
    static constexpr double kVisibleThreshold = 0.05;
    enum class Decision { start, restore };

    explicit OnboardingRestoreSessionModel(QObject* parent = nullptr) : QObject(parent) {}
    static Decision decisionFor(const Profile& profile) {
        return profile.onboardingStep ? Decision::restore : Decision::start;
    }
    bool acted() const { return acted_; }
    // The share of the page on screen; above 5 % (once) the onboarding starts or resumes,
    // replacing this page.
    Q_INVOKABLE void visibleFractionChanged(double fraction);

signals:
    void changed();

private:
    bool acted_ = false;
    DevLogger log_{QStringLiteral("OnboardingPages")};
};

}  // namespace tavirol
