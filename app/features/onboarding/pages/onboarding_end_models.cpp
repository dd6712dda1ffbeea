/*
 * Turns taps and state changes on the last onboarding pages into calls on shared pods, and what
 * those pods hold into values for QML. An action typically enters through a plain method that
 * checks a flag and starts a coroutine with onboardingEndDetached, so QML waits for nothing. Such
 * a coroutine can outlast its page; where it goes on to change the model after a wait, it first
 * checks a copied alive flag or a QPointer. The pick page leaves its saved ids in
 * onboardingPickedTermsPod, from which the motivation page deletes them on the way back.
 */
#include "features/onboarding/pages/onboarding_end_models.h"

#include "features/dictionary_pick_terms/dictionary_pick_terms_controller.h"
#include "features/home_widget/home_widget_guide_controller.h"
#include "features/languages/language_pair_actions.h"
#include "features/home_widget/home_widget_preview.h"
#include "features/onboarding/onboarding_view_model.h"
#include "features/onboarding/pages/onboarding_end_ports.h"
#include "services/i18n/i18n_service.h"
#include "shared/components/toast_service.h"
#include "shared/helpers/guarded.h"
#include "shared/extensions/device_size.h"
#include "shared/models/language_rules.h"
#include "shared/services/words_service.h"
#include "base/time/clock.h"

#include <QCoroTimer>
#include <QLocale>
#include <QSet>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>

namespace tavirol {

namespace {
// Built on first use and kept for the whole run, so a coroutine can still log here after the model
// that started it, and that model's own log_, are gone.
const DevLogger& onboardingEndLog() {
    static const DevLogger log(QStringLiteral("OnboardingPages"));
    return log;
}

// Runs a page's task without waiting; a failure is logged.
void onboardingEndDetached(QCoro::Task<void> task, const char* what) { runDetached(std::move(task), onboardingEndLog(), what); }

// When the size can't be read the answer is false, so the page takes its ordinary layout.
bool onboardingEndCompact() {
    return guarded(onboardingEndLog(), QStringLiteral("Reading the screen size"), [] { return deviceSizePod().isCompactDevice(); }, false);
}

// A page action's busy step: `setBusy(true)`, then `step`, then `setBusy(false)` unless the
// page has gone meanwhile (`alive` false); the step's failure is passed on after that.
QCoro::Task<void> onboardingEndWhileBusy(std::function<void(bool)> setBusy, std::function<bool()> alive,
                                         std::function<QCoro::Task<void>()> step) {
    // A QCoro task runs at once up to its first suspension, so the flag is already set when the
    // caller gets the task back, and a second tap finds the page busy.
    setBusy(true);
    // Kept aside rather than thrown on directly, as otherwise a failed step would leave the page
    // busy for good.
    std::exception_ptr failure;
    try {
        // The call stands inside the try, so a step that throws before it returns a task is
        // handled like one that fails while awaited.
        auto running = step();
        co_await running;
    } catch (...) {
        failure = std::current_exception();
    }
    // setBusy writes to the model through a captured this, so it must not run once the model is
    // destroyed. The failure is still passed on in that case.
    if (alive()) setBusy(false);
    if (failure) std::rethrow_exception(failure);
}

// Suspends the calling coroutine without blocking the event loop. The timer lives in this
// coroutine's frame and must be started before the co_await, since awaiting an inactive timer does
// not wait.
QCoro::Task<void> onboardingEndWait(int ms) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}
}  // namespace

// ---------------------------------------------------------------------------------------
// Word-map introduction

OnboardingUniverseMapIntroModel::OnboardingUniverseMapIntroModel(QObject* parent) : QObject(parent) {}
// Coroutines hold their own copy of the shared pointer, so they can still read the false written
// here when the model's memory is gone.
OnboardingUniverseMapIntroModel::~OnboardingUniverseMapIntroModel() { *alive_ = false; }

void OnboardingUniverseMapIntroModel::continueTapped() {
    // The flag is cleared when the step ends, even by a failure, so Continue works again if the
    // page is still there.
    if (moving_) return;
    guarded(log_, QStringLiteral("Continuing from the map"), [this] { onboardingEndDetached(moveOn(), "the next step failed"); });
}

QCoro::Task<void> OnboardingUniverseMapIntroModel::moveOn() {
    // Copied before the first suspension, because alive_ itself can't be read once the model is
    // destroyed.
    const auto alive = alive_;
    auto services = onboardingEndServicesPod.get();
    // The first lambda uses this and is called only while alive holds true; the step captures just
    // the services handle, so it can finish without the page.
    auto moving = onboardingEndWhileBusy(
        [this](bool on) {
            moving_ = on;
            emit changed();
        },
        [alive] { return *alive; }, [services] { return services->nextStep(); });
    co_await moving;
}

// ---------------------------------------------------------------------------------------
// Streak introduction

bool OnboardingStreakInfoModel::highFive() {
    // tapped_ is also set by start(), so a high five after the streak face has appeared answers
    // false and stays silent.
    if (tapped_) return false;
    tapped_ = true;
    emit changed();
    // The sound comes after the state change and does not affect the answer: the caller gets true
    // even when it can't be played.
    guarded(log_, QStringLiteral("The high five's sound"), [] { onboardingEndServicesPod().playMascotSound(); });
    return true;
}

void OnboardingStreakInfoModel::start() {
    if (started_) return;
    guarded(log_, QStringLiteral("The streak start"), [] {
        auto& services = onboardingEndServicesPod();
        // The haptic has a try of its own so that its failure does not skip the streak sound
        // below.
        try {
            services.heavyImpact();
        } catch (const std::exception&) {
            // a haptic that fails is of no consequence
        }
        services.playStreakSoundLater();
    });
    started_ = true;
    // Covers a start without a tap before it: the page is never started yet untapped, and
    // highFive() has nothing left to do.
    tapped_ = true;
    emit changed();
}

// ---------------------------------------------------------------------------------------
// Mascot pages

double OnboardingCountUpMath::valueAt(double time) {
    // The first fifth of the time is a pause at 0, and the remaining 0.8 is stretched to 0...1.
    // The clamp also keeps times outside the range at the two ends.
    const double u = std::clamp((time - 0.2) / 0.8, 0.0, 1.0);
    // Fast at first, slow near the end: time 0.6 gives u = 0.5 and 1 - 0.125 = 0.875, so half of
    // the moving part already shows 87.5 % of the target.
    return 1.0 - std::pow(1.0 - u, 3.0);
}

QString OnboardingCountUpMath::textAt(double time, int target) {
    // With target 78, time 0.6 gives 68.25 and the text "68%"; time 1 gives exactly "78%".
    return QString::number(static_cast<int>(std::lround(valueAt(time) * target))) + QLatin1Char('%');
}

void OnboardingCountUpModel::setTarget(int target) {
    if (target == target_) return;
    target_ = target;
    emit changed();
}

void OnboardingCountUpModel::setTime(double time) {
    // Clamped before the comparison, so a time that overshoots 1 when 1 is already stored emits
    // nothing.
    time = std::clamp(time, 0.0, 1.0);
    if (time == time_) return;
    time_ = time;
    emit changed();
}

// Two signals lead to changed because the words come from woofWords and, as a fallback, from the
// origin language in the state; either can alter what the getters return.
OnboardingMascotIntroModel::OnboardingMascotIntroModel(QObject* parent) : QObject(parent) {
    guarded(log_, QStringLiteral("Watching the mascot's words"), [this] {
        auto vm = onboardingPod.get();
        connect(vm.get(), &OnboardingViewModel::woofWordsChanged, this, &OnboardingMascotIntroModel::changed);
        connect(vm.get(), &OnboardingViewModel::stateChanged, this, &OnboardingMascotIntroModel::changed);
    });
}

// The name is cut at its first "(" and trimmed, so "Name (Region)" gives "Name"; a name without a
// bracket is kept whole. With no language chosen the fallback is an empty string.
FetchedWords OnboardingMascotIntroModel::wordsFor(const QStringList& words, const std::optional<LearningLanguage>& language) {
    QString fallback;
    if (language) {
        fallback = language->nativeName;
        const qsizetype bracket = fallback.indexOf(QLatin1Char('('));
        if (bracket >= 0) fallback = fallback.left(bracket);
        fallback = fallback.trimmed();
    }
    return FetchedWords::pick(words, fallback);
}

// Nothing is cached: mainWord() and otherWords() each read the view model again, so they follow it
// as soon as changed makes QML ask. A failed read gives a default FetchedWords.
FetchedWords OnboardingMascotIntroModel::words() const {
    return guarded(
        log_, QStringLiteral("Reading the mascot's words"),
        [] {
            const auto& vm = onboardingPod();
            return wordsFor(vm.woofWords(), vm.state().originLanguage);
        },
        FetchedWords{});
}

QString OnboardingMascotIntroModel::mainWord() const { return words().mainWord; }
QStringList OnboardingMascotIntroModel::otherWords() const { return words().otherWords; }

bool OnboardingMascotIntroModel::isScriptBased() const {
    return guarded(
        log_, QStringLiteral("Reading the learning language"),
        [] {
            const auto& language = onboardingPod().state().originLanguage;
            // With no language chosen yet the answer is false, the same as when the read fails.
            return language && LanguageScriptConfig::isScriptBasedLocale(QLocale(language->fullLanguageCode()));
        },
        false);
}

// ---------------------------------------------------------------------------------------
// The first pick of terms

OnboardingPickTermsModel::OnboardingPickTermsModel(QObject* parent) : QObject(parent) {
    // The instruction is translated when it is read, so a switch of the interface language has to
    // emit changed for QML to fetch the new text.
    followInterfaceLanguage(this, [this] { emit changed(); });
}
OnboardingPickTermsModel::~OnboardingPickTermsModel() { *alive_ = false; }

QObject* OnboardingPickTermsModel::controller() const { return controller_.data(); }

void OnboardingPickTermsModel::setController(QObject* controller) {
    // An object of another type casts to null and is treated as taking the controller away.
    auto* c = qobject_cast<DictionaryPickTermsController*>(controller);
    if (c == controller_) return;
    // Without this the previous controller would go on calling gridChanged for a grid the page no
    // longer uses.
    if (controller_) disconnect(controller_, nullptr, this, nullptr);
    controller_ = c;
    if (c) {
        guarded(log_, QStringLiteral("Opening the pick"), [this, c] {
            // The parameters are given before the connection is made, so signals sent during
            // useParams are not seen here; the gridChanged() at the end picks up the resulting
            // state.
            c->useParams(onboardingPod().pickTermsParams());
            connect(c, &DictionaryPickTermsController::stateChanged, this, &OnboardingPickTermsModel::gridChanged);
        });
    }
    emit controllerChanged();
    gridChanged();
}

void OnboardingPickTermsModel::gridChanged() {
    // The state is looked at before changed is emitted, because stateSeen sets skipHandled_
    // without a signal of its own and relies on the one below.
    if (controller_ && controller_->viewModel()) stateSeen(controller_->viewModel()->state());
    emit changed();
}

// False without a controller, which also makes runSubmit() refuse.
bool OnboardingPickTermsModel::completed() const { return controller_ && controller_->completed(); }

QString OnboardingPickTermsModel::instructionKey(bool completed) {
    return completed ? QStringLiteral("onboarding.pick_terms.instruction_ready")
                     : QStringLiteral("onboarding.pick_terms.instruction_few");
}

QString OnboardingPickTermsModel::instruction() const {
    return guarded(
        log_, QStringLiteral("The pick's instruction"),
        [this] {
            // The target count goes in twice: as the number that selects the plural form and as
            // the text put into the sentence.
            return i18nServicePod().translatePlural(instructionKey(completed()), OnboardingViewModel::kPickTermsTarget,
                                                    {QString::number(OnboardingViewModel::kPickTermsTarget)});
        },
        QString());
}

void OnboardingPickTermsModel::stateSeen(const DictionaryPickTermsViewModelState& state) {
    if (skipHandled_ || !state.shouldSkipOnboardingTermsPicker()) return;
    // Set before the flow is called, since the grid can report the same state again while the skip
    // is still running. It stays set even if the skip fails.
    skipHandled_ = true;
    guarded(log_, QStringLiteral("Passing over the pick"), [] {
        onboardingEndDetached(onboardingEndServicesPod().continueAfterUnavailablePickTerms(),
                              "passing over the pick failed");
    });
}

// Before {1, 2} and after {2, 5, 1, 7} give {5, 7}. The set is used only for the lookup, so the
// order comes from the second list.
std::vector<std::int64_t> OnboardingPickTermsModel::newIds(const std::vector<std::int64_t>& before,
                                                           const std::vector<std::int64_t>& after) {
    const QSet<std::int64_t> known(before.begin(), before.end());
    std::vector<std::int64_t> out;
    for (const auto id : after)
        if (!known.contains(id)) out.push_back(id);
    return out;
}

void OnboardingPickTermsModel::submit() {
    guarded(log_, QStringLiteral("Saving the pick"), [this] { onboardingEndDetached(runSubmit(), "saving the pick failed"); });
}

QCoro::Task<void> OnboardingPickTermsModel::runSubmit() {
    // "loading" and "success" both refuse a new run, so a second tap is ignored during the save,
    // the pause after it and the move to the next step.
    if (!controller_ || !controller_->viewModel() || submitStatus_ != QLatin1String("idle") || !completed()) co_return;
    const auto alive = alive_;
    auto viewModel = controller_->viewModel();
    auto services = onboardingEndServicesPod.get();
    submitStatus_ = QStringLiteral("loading");
    emit changed();
    int saved = 0;
    std::vector<std::int64_t> picked;
    try {
        // The save returns only a count, so the new ids are found as the difference between the
        // course before and after it. The first reading must therefore finish before the save
        // begins.
        auto readingBefore = services->courseTermIds();
        const auto before = co_await readingBefore;
        auto saving = viewModel->saveSelectedTerms(WordIsarSource::onboarding);
        saved = co_await saving;
        auto readingAfter = services->courseTermIds();
        const auto after = co_await readingAfter;
        picked = newIds(before, after);
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Saving the first terms failed"), LogError(e));
        // Brings a failure onto the same path as a save that stored nothing: error toast, back to
        // "idle", and the pick can be submitted again.
        saved = 0;
    }
    // The page may have gone during the waits above; then there is no toast, no sound and no step.
    if (!*alive) co_return;
    if (saved == 0) {
        submitStatus_ = QStringLiteral("idle");
        emit changed();
        toastServicePod().showTranslatedErrorToast(QStringLiteral("common.errors.unknown"));
        co_return;
    }
    // Stored before the flow moves on, so that the motivation page finds the ids when the user
    // goes back. Assigning replaces the ids of an earlier pick.
    onboardingPickedTermsPod().ids = std::move(picked);
    services->playWordAddedSound();
    submitStatus_ = QStringLiteral("success");
    emit changed();
    auto pause = onboardingEndWait(kAfterSaveMs);
    co_await pause;
    // Leaving during the pause cancels the move, so the flow is not pushed on from a page that has
    // already been left.
    if (!*alive) co_return;
    auto moving = services->nextStep();
    co_await moving;
    if (!*alive) co_return;
    // The model can survive the step, so it returns to "idle" to let the pick be submitted again.
    submitStatus_ = QStringLiteral("idle");
    emit changed();
}

OnboardingPickTermsMotivationModel::OnboardingPickTermsMotivationModel(QObject* parent) : OnboardingSubmitAction(parent) {
    guarded(log_, QStringLiteral("Watching the deck"), [this] {
        onboardingEndDetached(
            [](OnboardingPickTermsMotivationModel* self) -> QCoro::Task<void> {
                auto words = wordsServicePod.get();
                auto listening = words->listenCurrentDeck(self, [self](std::vector<WordIsar> deck) {
                    QVariantList ids;
                    for (const auto& term : deck) ids << QVariant::fromValue(term.id);
                    self->termIds_ = ids;
                    emit self->changed();
                });
                co_await listening;
            }(this),
            "watching the deck failed");
    });
}

OnboardingPickTermsMotivationModel::~OnboardingPickTermsMotivationModel() { *alive_ = false; }

QCoro::Task<std::optional<bool>> OnboardingPickTermsMotivationModel::onSubmit() {
    auto services = onboardingEndServicesPod.get();
    auto preparing = services->prepareLearningCards();
    const bool prepared = co_await preparing;
    // The result is passed on as it is; no member of the page is read after the wait.
    co_return std::optional<bool>(prepared);
}

void OnboardingPickTermsMotivationModel::back() {
    guarded(log_, QStringLiteral("Undoing the pick"), [this] { onboardingEndDetached(deletePicked(), "undoing the pick failed"); });
}

QCoro::Task<void> OnboardingPickTermsMotivationModel::deletePicked() {
    auto picked = onboardingPickedTermsPod.get();
    auto services = onboardingEndServicesPod.get();
    // A copy, because the pod's list is shared and may be replaced while the deletion is awaited.
    const std::vector<std::int64_t> ids = picked->ids;
    // Empty when no pick was saved or when an earlier way back has already deleted it.
    if (ids.empty()) co_return;
    try {
        auto deleting = services->deleteTerms(ids);
        co_await deleting;
        // Cleared only after the deletion succeeded. The coroutine uses its own handles and the
        // shared log here, so it can finish after the page has closed.
        picked->ids.clear();
    } catch (const std::exception& e) {
        // The terms stay; a second way back tries again.
        onboardingEndLog().error(QStringLiteral("Deleting the picked terms failed"), LogError(e));
    }
}

// ---------------------------------------------------------------------------------------
// Reminder set-up

OnboardingNotificationsScheduleModel::OnboardingNotificationsScheduleModel(QObject* parent) : QObject(parent) {
    // smart() and hour() read two different pods, so both have to lead to changed; the setters
    // below emit nothing themselves.
    guarded(log_, QStringLiteral("Watching the reminder choice"), [this] {
        connect(onboardingSmartRemindersPod.get().get(), &OnboardingSmartReminders::changed, this,
                &OnboardingNotificationsScheduleModel::changed);
        connect(onboardingPod.get().get(), &OnboardingViewModel::stateChanged, this,
                &OnboardingNotificationsScheduleModel::changed);
    });
}

OnboardingNotificationsScheduleModel::~OnboardingNotificationsScheduleModel() = default;

bool OnboardingNotificationsScheduleModel::compact() const { return onboardingEndCompact(); }

double OnboardingRatingModel::topGap() const {
    // The fallback 16 is the gap of a screen that is not compact.
    return guarded(log_, QStringLiteral("Reading the screen size"),
                   [] { return deviceSizePod().screenContentLearnedTermsActionsSeparatorHeight(); }, 16.0);
}

int OnboardingNotificationsScheduleModel::skyHourFor(bool smart, int hour, const QDateTime& localNow) {
    // At 03:00 the sky shows 6, at 21:00 it shows 21. An invalid time has hour -1 and so also
    // gives 6.
    if (smart) return std::max(kMinHour, localNow.time().hour());
    return std::clamp(hour, kMinHour, kMaxHour);
}

QString OnboardingNotificationsScheduleModel::hourLabelOf(int hour) {
    // The lower bound here is 0, not kMinHour, so the label also works for hours outside the
    // reminder's range: 0 gives "00:00" and 6 gives "06:00".
    hour = std::clamp(hour, 0, kMaxHour);
    return QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'));
}

bool OnboardingNotificationsScheduleModel::smart() const {
    // Smart mode is assumed when the choice can't be read.
    return guarded(log_, QStringLiteral("Reading the reminder mode"), [] { return onboardingSmartRemindersPod().value(); }, true);
}

int OnboardingNotificationsScheduleModel::hour() const {
    // The stored time is clamped as a 64-bit number before the cast, so even a huge value ends up
    // in 6...24 instead of being cut off by the narrowing.
    return guarded(
        log_, QStringLiteral("Reading the reminder hour"),
        [] { return static_cast<int>(std::clamp<std::int64_t>(onboardingPod().state().notificationTime, kMinHour, kMaxHour)); },
        11);
}

int OnboardingNotificationsScheduleModel::skyHour() const {
    // If the clock fails, the invalid date passed on makes skyHourFor choose the minimum hour in
    // smart mode.
    const QDateTime now = guarded(log_, QStringLiteral("Reading the clock"), [] { return clockPod().now().toLocal(); }, QDateTime());
    return skyHourFor(smart(), hour(), now);
}

void OnboardingNotificationsScheduleModel::chooseSmart(bool smart) {
    // A tap on the mode already chosen gives no feedback and writes nothing. The this-> is needed
    // because the parameter hides the getter.
    if (smart == this->smart()) return;
    guarded(log_, QStringLiteral("Switching the reminder mode"), [smart] {
        onboardingEndServicesPod().selectionFeedback();
        onboardingSmartRemindersPod().set(smart);
    });
}

void OnboardingNotificationsScheduleModel::setHour(int hour) {
    // Clamped before the comparison: 30 becomes 24, and nothing is written if 24 is already set.
    hour = std::clamp(hour, kMinHour, kMaxHour);
    if (hour == this->hour()) return;
    guarded(log_, QStringLiteral("Setting the reminder hour"), [hour] { onboardingPod().setNotificationTime(hour); });
}

void OnboardingNotificationsScheduleModel::submit() {
    if (submitting_) return;
    guarded(log_, QStringLiteral("The reminder set-up"), [this] { onboardingEndDetached(runSubmit(), "the reminder set-up failed"); });
}

QCoro::Task<void> OnboardingNotificationsScheduleModel::runSubmit() {
    // Checked again because runSubmit() is public and can be called without submit().
    if (submitting_) co_return;
    // Plays the part alive_ has in other models: it becomes null when the model is destroyed. The
    // view model gets it too, so it can tell whether the page still exists.
    QPointer<OnboardingNotificationsScheduleModel> self(this);
    auto vm = onboardingPod.get();
    auto submitting = onboardingEndWhileBusy(
        [this](bool on) {
            submitting_ = on;
            emit changed();
        },
        [self] { return !self.isNull(); },
        [vm, self] { return vm->handleSetNotificationsSubmit(QPointer<QObject>(self.data())); });
    co_await submitting;
}

// ---------------------------------------------------------------------------------------
// Home-screen widget introduction

OnboardingHomeWidgetModel::OnboardingHomeWidgetModel(QObject* parent) : OnboardingSubmitAction(parent) {
    guarded(log_, QStringLiteral("Watching the chosen languages"), [this] {
        connect(onboardingPod.get().get(), &OnboardingViewModel::stateChanged, this, &OnboardingHomeWidgetModel::refreshExamples);
    });
    // The signal reports only later changes, so the languages already chosen are read once here.
    refreshExamples();
}

OnboardingHomeWidgetModel::~OnboardingHomeWidgetModel() { *alive_ = false; }

bool OnboardingHomeWidgetModel::compact() const { return onboardingEndCompact(); }

QObject* OnboardingHomeWidgetModel::guide() const { return guide_.data(); }

void OnboardingHomeWidgetModel::setGuide(QObject* guide) {
    auto* g = qobject_cast<HomeWidgetGuideController*>(guide);
    if (g == guide_) return;
    guide_ = g;
    // A guide that arrives after the guide was opened must be told at once, since setGuideOpen
    // reaches only the controller present at that moment.
    if (guide_) guide_->setActive(guideOpen_);
    emit changed();
}

void OnboardingHomeWidgetModel::setGuideOpen(bool open) {
    if (open == guideOpen_) return;
    guideOpen_ = open;
    if (guide_) guide_->setActive(open);
    emit changed();
}

void OnboardingHomeWidgetModel::refreshExamples() {
    guarded(log_, QStringLiteral("Making the widget's examples"), [this] {
        const auto& s = onboardingPod().state();
        const auto code = [](const std::optional<LearningLanguage>& l) {
            return l ? std::optional<QString>(l->languageCode) : std::nullopt;
        };
        const auto full = [](const std::optional<LearningLanguage>& l) {
            return l ? std::optional<QString>(l->fullLanguageCode()) : std::nullopt;
        };
        // The two full codes joined by "|", with an empty part for a language not chosen; the
        // separator keeps different pairs from running together into the same key.
        const QString key = full(s.originLanguage).value_or(QString()) + QLatin1Char('|') +
                            full(s.translationLanguage).value_or(QString());
        // stateChanged also fires for changes unrelated to the languages, and these must not
        // rebuild the preview. An empty list is tried again even for the same key.
        if (key == examplesKey_ && !examples_.isEmpty()) return;
        examplesKey_ = key;
        QVariantList items;
        for (const auto& item : HomeWidgetExamples::of(code(s.originLanguage), full(s.originLanguage),
                                                       code(s.translationLanguage), full(s.translationLanguage)))
            items << item.toVariant();
        examples_ = items;
        emit examplesChanged();
    });
}

QCoro::Task<std::optional<bool>> OnboardingHomeWidgetModel::onSubmit() {
    const auto alive = alive_;
    // The same button serves both faces of the page: while the guide is open it steps the guide,
    // otherwise it tries to place the widget.
    if (guideOpen_) {
        // Without a controller there are no steps to show, so the answer is yes and the page does
        // not hold the user back.
        if (!guide_) co_return std::optional<bool>(true);
        QPointer<HomeWidgetGuideController> guide = guide_;
        auto moving = guide->next();
        const bool finished = co_await moving;
        co_return std::optional<bool>(finished);
    }
    auto services = onboardingEndServicesPod.get();
    auto asking = services->requestWidgetPin(QStringLiteral("onboarding"));
    if (co_await asking) co_return std::optional<bool>(true);
    // No offer: a widget that already stands needs no guide.
    auto checking = services->isWidgetPlaced();
    if (co_await checking) co_return std::optional<bool>(true);
    // The page may have closed while the system's offer was open. The false returned below keeps
    // the page, which now shows the guide.
    if (*alive) setGuideOpen(true);
    co_return std::optional<bool>(false);
}

void OnboardingHomeWidgetModel::later() {
    if (leaving_) return;
    guarded(log_, QStringLiteral("Leaving the widget for later"), [this] { onboardingEndDetached(runLater(), "the next step failed"); });
}

QCoro::Task<void> OnboardingHomeWidgetModel::runLater() {
    if (leaving_) co_return;
    const auto alive = alive_;
    auto services = onboardingEndServicesPod.get();
    // The event is logged inside the step, after leaving_ is set, so a repeated tap doesn't log it
    // twice and a failure there still clears the flag.
    auto leaving = onboardingEndWhileBusy(
        [this](bool on) {
            leaving_ = on;
            emit changed();
        },
        [alive] { return *alive; },
        [services] {
            services->logWidgetLater();
            return services->nextStep();
        });
    co_await leaving;
}

void OnboardingHomeWidgetModel::guideBack() {
    if (!guideOpen_) return;
    // No controller, a failed call and a guide on its first step all count as not stepped, so Back
    // closes the guide in each of these cases.
    const bool stepped = guide_ && guarded(log_, QStringLiteral("The guide's back"), [this] { return guide_->back(); }, false);
    if (!stepped) setGuideOpen(false);
}

// ---------------------------------------------------------------------------------------
// Rating request, sign-up success, restore

void OnboardingRatingModel::leaveRating() {
    if (rated_) return;
    // Set before the store is asked, so a second tap can't ask again; it stays set if the request
    // fails.
    rated_ = true;
    emit changed();
    guarded(log_, QStringLiteral("Asking for a rating"), [] {
        auto& services = onboardingEndServicesPod();
        // The date is written before the prompt is requested, so it is kept even if the prompt
        // then fails.
        services.setLastReviewRequestDate(clockPod().now());
        onboardingEndDetached(services.requestStoreReview(), "the store's review prompt failed");
    });
}

void OnboardingRatingModel::continueTapped() {
    guarded(log_, QStringLiteral("Continuing after the rating"),
            [] { onboardingEndDetached(onboardingEndServicesPod().nextStep(), "the next step failed"); });
}

bool OnboardingSignUpSuccessModel::compact() const { return onboardingEndCompact(); }

void OnboardingSignUpSuccessModel::finish() {
    guarded(log_, QStringLiteral("Finishing the onboarding"),
            [] { onboardingEndDetached(onboardingEndServicesPod().nextStep(), "the next step failed"); });
}

void OnboardingRestoreSessionModel::visibleFractionChanged(double fraction) {
    // The bound itself is not enough: 0.05 does nothing, 0.06 acts. acted_ is set at once, so
    // further reports before the timer fires don't schedule a second start.
    if (acted_ || fraction <= kVisibleThreshold) return;
    acted_ = true;
    emit changed();
    // After the frame that made the page visible.
    QTimer::singleShot(0, this, [this] {
        guarded(log_, QStringLiteral("Opening the onboarding"), [] {
            auto& services = onboardingEndServicesPod();
            // Read when the timer fires rather than when the page became visible, so the decision
            // rests on the current profile. As this is the timer's context object, nothing runs if
            // the page is destroyed first.
            const Profile profile = services.profile();
            if (decisionFor(profile) == Decision::start)
                services.startOnboarding(true);
            else
                onboardingEndDetached(services.restoreOnboardingSession(profile, true), "resuming the onboarding failed");
        });
    });
}

}  // namespace tavirol
