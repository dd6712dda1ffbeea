/*
 * Drives the screens after a lesson: it finds the finished lesson, loads what the steps need, and
 * moves from step to step until the flow ends. init sets the first step and starts the loaders,
 * which run side by side and write into state_. A press on next is stored until the counted
 * loaders are done, then nextResultStep picks the step or finishFlow leaves. The work runs as
 * coroutines on this object, so each one checks after waiting that the object still exists before
 * touching its members. QML follows through changed and stepChanged.
 */
#include "features/flashcards_learning_result/flashcards_learning_result_notifier.h"

#include "base/errors/app_error.h"
#include "base/time/clock.h"
#include "features/term_view/term_sheets.h"
#include "features/term_view/term_view_grid.h"
#include "features/term_view/term_view_grid_data.h"
#include "services/i18n/i18n_service.h"
#include "services/logger/logger_service.h"
#include "shared/extensions/string_ext.h"
#include "shared/helpers/guarded.h"
#include "shared/helpers/styled_text.h"

#include <QVariantMap>
#include <set>

namespace tavirol {

namespace {

DevLogger& flashcardsLearningResultNotifierLog() {
    static DevLogger l(QStringLiteral("FlashcardsLearningResult"));
    return l;
}

// Each id once, in order; entries without an id are dropped.
std::vector<std::int64_t> termIdsOf(const std::vector<WordFlashcardsSessionStats>& stats) {
    std::vector<std::int64_t> ids;
    std::set<std::int64_t> seen;
    for (const auto& s : stats) {
        // insert reports false for an id seen before, so 7, none, 4, 7 gives 7, 4.
        if (s.wordIsarId && seen.insert(*s.wordIsarId).second) ids.push_back(*s.wordIsarId);
    }
    return ids;
}

}  // namespace

FlashcardsLearningResultNotifier::FlashcardsLearningResultNotifier(QObject* parent)
    : QObject(parent), services_(flashcardsLearningResultServicesPod.get()) {
    // The coroutine runs inside the constructor up to its first wait, and keeps going after the
    // task handle is dropped. When the ended session is at hand, the first step is set and
    // signalled before anyone can connect, so users must read the state once after construction.
    [[maybe_unused]] QCoro::Task<void> starting = init();
}

FlashcardsLearningResultNotifier::~FlashcardsLearningResultNotifier() = default;

// The common way to change state_, so that no change goes unsignalled. Flags kept outside state_,
// such as sharing_ and marking_, need their own emit.
void FlashcardsLearningResultNotifier::update(const std::function<void(FlashcardsLearningResultState&)>& change) {
    change(state_);
    emit changed();
}

// ---- initial load ----

QCoro::Task<void> FlashcardsLearningResultNotifier::init() {
    // Becomes null if the object is destroyed during a wait; the other coroutines here use the
    // same guard. A member used after co_await without this test could belong to a deleted object.
    QPointer<FlashcardsLearningResultNotifier> self(this);
    // Taken before any waiting, so a slow read of the lesson does not lengthen the duration shown
    // in the summary.
    const Instant endedAt = clockPod().now();
    std::optional<FlashcardsSession> session = services_->endedActiveSession();
    if (!session) {
        try {
            auto reading = services_->lastSession();
            session = co_await reading;
        } catch (const std::exception& e) {
            // A failed read is treated like having no lesson: the flow goes on without a summary.
            flashcardsLearningResultNotifierLog().error(QStringLiteral("Reading the finished lesson failed"), LogError(e));
        }
        if (!self) co_return;
    }
    update([&](FlashcardsLearningResultState& s) {
        // The summary needs a lesson to describe, so without one the flow opens on the week's
        // figures.
        s.currentStep = session ? FlashcardsLearningResultStep::summary : FlashcardsLearningResultStep::weekStats;
        s.sessionEndedAt = endedAt;
        s.lastSession = session;
    });
    emit stepChanged();
    startLoaders();
    loaderDone();  // the lesson lookup
}

void FlashcardsLearningResultNotifier::startLoaders() {
    // Counts the five loaders that end in loaderDone; the treats and the share data are not
    // counted, so moving on never waits for them. The whole number is added before the first
    // loader starts, because a loader that finishes at once would otherwise bring the count to
    // zero while others have yet to start. A new loader that calls loaderDone must raise this
    // number.
    pendingLoaders_ += 5;
    [[maybe_unused]] QCoro::Task<void> treats = loadTreatsTally();
    [[maybe_unused]] QCoro::Task<void> missed = loadMissedTerms();
    [[maybe_unused]] QCoro::Task<void> learned = loadLearnedTerms();
    [[maybe_unused]] QCoro::Task<void> reminders = setShouldAskForNotifications();
    [[maybe_unused]] QCoro::Task<void> streak = setIsStreakShowedToday();
    [[maybe_unused]] QCoro::Task<void> firstDay = setIsFirstStudyDay();
    [[maybe_unused]] QCoro::Task<void> share = loadShareData();
}

// Ends one counted piece of work, on success and on failure alike. The last one carries out a
// press that came too early: with two loaders left when next is pressed, the second call here
// performs the step.
void FlashcardsLearningResultNotifier::loaderDone() {
    if (pendingLoaders_ > 0) --pendingLoaders_;
    if (pendingLoaders_ == 0 && nextRequested_) performNextStep();
}

QCoro::Task<void> FlashcardsLearningResultNotifier::loadTreatsTally() {
    QPointer<FlashcardsLearningResultNotifier> self(this);
    std::optional<SessionTreatsTally> tally;
    try {
        auto waiting = services_->pendingTreatsTally();
        tally = co_await waiting;
    } catch (const std::exception& e) {
        flashcardsLearningResultNotifierLog().warning(QStringLiteral("Reading the lesson's treats failed: ") + QString::fromUtf8(e.what()));
    }
    if (!self) co_return;
    // After a failure the tally stays empty, and treatsShown is then false.
    update([&](FlashcardsLearningResultState& s) { s.treatsTally = tally; });
}

QCoro::Task<void> FlashcardsLearningResultNotifier::loadMissedTerms() {
    QPointer<FlashcardsLearningResultNotifier> self(this);
    std::vector<WordIsar> terms;
    // Without a lesson the list is stored empty and the loader still counts as done, else the next
    // step would wait for good.
    if (state_.lastSession) {
        try {
            auto reading = services_->termsByIds(termIdsOf(FlashcardsSessionX::uniqueMissedTerms(*state_.lastSession)));
            terms = co_await reading;
        } catch (const std::exception& e) {
            flashcardsLearningResultNotifierLog().warning(QStringLiteral("Loading the missed terms failed: ") + QString::fromUtf8(e.what()));
            terms.clear();
        }
        if (!self) co_return;
    }
    update([&](FlashcardsLearningResultState& s) { s.missedTerms = terms; });
    // Must follow the change of missedTerms, since the grids are matched to the terms by position.
    rebuildMissedGrids();
    if (!terms.empty()) {
        services_->saveMissedWord(WordIsarX::displayText(terms.front()), WordIsarX::displayTranslation(terms.front()));
    }
    loaderDone();
}

QCoro::Task<void> FlashcardsLearningResultNotifier::loadLearnedTerms() {
    QPointer<FlashcardsLearningResultNotifier> self(this);
    std::vector<WordIsar> ready;
    // With the confidence check switched off or no lesson, the list is stored empty.
    if (state_.lastSession && services_->isConfidenceCheckEnabled()) {
        try {
            auto reading = services_->termsByIds(termIdsOf(FlashcardsSessionX::learnedWords(*state_.lastSession)));
            const std::vector<WordIsar> terms = co_await reading;
            for (const WordIsar& t : terms) {
                if (WordIsarX::isReadyForConfidenceCheck(t)) ready.push_back(t);
            }
        } catch (const std::exception& e) {
            flashcardsLearningResultNotifierLog().warning(QStringLiteral("Loading the learned terms failed: ") + QString::fromUtf8(e.what()));
            // A failure part way through leaves no half-filled list.
            ready.clear();
        }
        if (!self) co_return;
    }
    update([&](FlashcardsLearningResultState& s) { s.learnedTerms = ready; });
    loaderDone();
}

QCoro::Task<void> FlashcardsLearningResultNotifier::setShouldAskForNotifications() {
    QPointer<FlashcardsLearningResultNotifier> self(this);
    // Stays empty when a check fails, and shouldAskForReminders then keeps its former value.
    std::optional<bool> ask;
    try {
        auto permitted = services_->hasNotificationPermission();
        if (co_await permitted) {
            // With the permission already given there is nothing to ask, so the time since the
            // last question is not looked up.
            ask = false;
        } else {
            auto timeToAsk = services_->isTimeToAskForReminders();
            ask = co_await timeToAsk;
        }
    } catch (const std::exception& e) {
        flashcardsLearningResultNotifierLog().warning(QStringLiteral("Checking the notification permission failed: ") + QString::fromUtf8(e.what()));
    }
    if (!self) co_return;
    if (ask) update([&](FlashcardsLearningResultState& s) { s.shouldAskForReminders = *ask; });
    loaderDone();
}

QCoro::Task<void> FlashcardsLearningResultNotifier::setIsStreakShowedToday() {
    QPointer<FlashcardsLearningResultNotifier> self(this);
    std::optional<std::int64_t> count;
    try {
        auto counting = services_->todaysLessonsCount();
        count = co_await counting;
    } catch (const std::exception& e) {
        flashcardsLearningResultNotifierLog().warning(QStringLiteral("Counting today's lessons failed: ") + QString::fromUtf8(e.what()));
    }
    if (!self) co_return;
    // One lesson today gives false, two or more give true; a failed count leaves the value alone.
    if (count) update([&](FlashcardsLearningResultState& s) { s.isStreakShowedToday = *count >= 2; });
    loaderDone();
}

QCoro::Task<void> FlashcardsLearningResultNotifier::setIsFirstStudyDay() {
    QPointer<FlashcardsLearningResultNotifier> self(this);
    std::optional<bool> first;
    try {
        auto reading = services_->isFirstStudyDay();
        first = co_await reading;
    } catch (const std::exception& e) {
        flashcardsLearningResultNotifierLog().error(QStringLiteral("Failed to count studied days"), LogError(e));
    }
    if (!self) co_return;
    // Kept outside state_ and not signalled, because it is read just when the next step is chosen.
    // That is why this loader is among the counted ones.
    if (first) isFirstStudyDay_ = *first;
    loaderDone();
}

QCoro::Task<void> FlashcardsLearningResultNotifier::loadShareData() {
    QPointer<FlashcardsLearningResultNotifier> self(this);
    // A lesson without terms has nothing to share; leaving without loaderDone is right here, as
    // this loader is not counted.
    if (!state_.lastSession || FlashcardsSessionX::totalUniqueTerms(*state_.lastSession) == 0) co_return;
    std::optional<LessonShareData> data;
    try {
        auto loading = services_->lessonShareData(*state_.lastSession);
        data = co_await loading;
    } catch (const std::exception& e) {
        flashcardsLearningResultNotifierLog().warning(QStringLiteral("Building the lesson share failed: ") + QString::fromUtf8(e.what()));
    }
    if (!self) co_return;
    shareData_ = data;
    emit changed();
}

// ---- moving on ----

void FlashcardsLearningResultNotifier::nextStep() {
    // A second press while one is stored, or after the end, is dropped, so one press moves at most
    // one step.
    if (nextRequested_ || ended_) return;
    nextRequested_ = true;
    emit changed();
    if (pendingLoaders_ == 0) performNextStep();
}

void FlashcardsLearningResultNotifier::performNextStep() {
    // Cleared first, so that the new step accepts a press of its own.
    nextRequested_ = false;
    const auto next = nextResultStep(state_.currentStep, state_, isFirstStudyDay_);
    if (next) {
        // The step is stored before stepChanged goes out, so its handlers already read the new
        // one.
        update([&](FlashcardsLearningResultState& s) { s.currentStep = *next; });
        // A question time that cannot be stored is asked again after a later lesson.
        if (*next == FlashcardsLearningResultStep::turnOnNotifications) {
            guarded(flashcardsLearningResultNotifierLog(), QStringLiteral("Storing the time of the reminder question"),
                    [this] { services_->updateLastTimeAskedForReminders(); });
        }
        emit stepChanged();
        return;
    }
    // Set before leaving starts, so presses during the wait in finishFlow cannot start a second
    // exit.
    ended_ = true;
    emit changed();
    [[maybe_unused]] QCoro::Task<void> ending = finishFlow();
}

QCoro::Task<void> FlashcardsLearningResultNotifier::finishFlow() {
    QPointer<FlashcardsLearningResultNotifier> self(this);
    // Leaving can destroy this object while the onboarding step is awaited; the local copy keeps
    // the services alive until the coroutine ends.
    std::shared_ptr<FlashcardsLearningResultServices> services = services_;
    try {
        if (services->continuesOnboarding()) {
            auto onboarding = services->nextOnboardingStep();
            co_await onboarding;
        } else {
            services->goHome();
        }
    } catch (const std::exception& e) {
        flashcardsLearningResultNotifierLog().error(QStringLiteral("Leaving the lesson results failed"), LogError(e));
    }
    // Sent after a failure too, so a listener is not left waiting on an error.
    if (self) emit finished();
}

// ---- summary ----

QString FlashcardsLearningResultNotifier::titleKey() const {
    if (!state_.lastSession) return {};
    return ResultSummary::motivationTitleKey(*state_.lastSession);
}

QString FlashcardsLearningResultNotifier::descriptionKey() const {
    if (!state_.lastSession) return {};
    const std::int64_t micros = ResultSummary::durationMicros(*state_.lastSession, state_.sessionEndedAt);
    // Whole seconds, the rest cut off: 90,500,000 microseconds count as 90.
    return ResultSummary::motivationDescriptionKey(micros / Instant::kMicrosPerSecond,
                                                   FlashcardsSessionX::totalKnownTerms(*state_.lastSession));
}

int FlashcardsLearningResultNotifier::knownTerms() const {
    return state_.lastSession ? static_cast<int>(FlashcardsSessionX::totalKnownTerms(*state_.lastSession)) : 0;
}

int FlashcardsLearningResultNotifier::newTerms() const {
    return state_.lastSession ? static_cast<int>(FlashcardsSessionX::totalNewTerms(*state_.lastSession)) : 0;
}

KeyText FlashcardsLearningResultNotifier::duration() const {
    // Without a lesson this is the text for zero time, not an empty one as with the title and
    // description.
    if (!state_.lastSession) return ResultSummary::durationText(0);
    return ResultSummary::durationText(ResultSummary::durationMicros(*state_.lastSession, state_.sessionEndedAt));
}

// Uses the same term test as loadShareData but not the data itself, so it can be true while the
// share is still being built; shareEnabled decides whether a press does anything.
bool FlashcardsLearningResultNotifier::showShare() const {
    return state_.currentStep == FlashcardsLearningResultStep::summary && state_.lastSession &&
           FlashcardsSessionX::totalUniqueTerms(*state_.lastSession) > 0;
}

void FlashcardsLearningResultNotifier::shareLesson(QQuickItem* context) {
    if (!shareEnabled()) return;
    [[maybe_unused]] QCoro::Task<void> sharing = runShare(context);
}

// Needs shareData_ to be filled, as it is dereferenced below without a test. The item comes as a
// QPointer because it may be destroyed while the coroutine lives, and then reads as null.
QCoro::Task<void> FlashcardsLearningResultNotifier::runShare(QPointer<QQuickItem> context) {
    QPointer<FlashcardsLearningResultNotifier> self(this);
    sharing_ = true;
    emit changed();
    // A copy in the coroutine, so the data lasts through the wait even if this object does not.
    const LessonShareData data = *shareData_;
    const QString key = data.wordsAreNew ? QStringLiteral("share_card.caption.lesson_new")
                                         : QStringLiteral("share_card.caption.lesson_practised");
    const QString caption =
        i18nServicePod().translatePlural(key, static_cast<double>(data.termCount), {QString::number(data.termCount)});
    try {
        auto sharing = services_->shareLesson(caption, data, context);
        co_await sharing;
    } catch (const std::exception& e) {
        flashcardsLearningResultNotifierLog().warning(QStringLiteral("Sharing the lesson failed: ") + QString::fromUtf8(e.what()));
    }
    if (!self) co_return;
    sharing_ = false;
    emit changed();
}

// ---- treats ----

// Treats whose switch cannot be read are not shown.
bool FlashcardsLearningResultNotifier::treatsShown() const {
    // The switch is read last, and just when there are treats to show.
    return state_.treatsTally && !state_.treatsTally->isEmpty() &&
           guarded(flashcardsLearningResultNotifierLog(), QStringLiteral("Reading whether treats are shown"),
                   [this] { return services_->isTreatsShown(); }, false);
}

int FlashcardsLearningResultNotifier::treatsTotal() const {
    return state_.treatsTally ? static_cast<int>(ResultTreats::total(*state_.treatsTally)) : 0;
}

QVariantList FlashcardsLearningResultNotifier::treatsLines() const {
    QVariantList lines;
    if (!state_.treatsTally) return lines;
    for (const auto& line : ResultTreats::linesOf(*state_.treatsTally)) {
        // For a line without a plural, "plural" is false and "count" is 0, so QML must test
        // "plural" and not take the 0 for a real count.
        lines.append(QVariantMap{{QStringLiteral("labelKey"), line.labelKey},
                                 {QStringLiteral("plural"), line.pluralCount.has_value()},
                                 {QStringLiteral("count"), static_cast<int>(line.pluralCount.value_or(0))},
                                 {QStringLiteral("amount"), static_cast<int>(line.amount)}});
    }
    return lines;
}

void FlashcardsLearningResultNotifier::playSuccessSound() { services_->playSuccessSound(); }
void FlashcardsLearningResultNotifier::playTreatLandSound() { services_->playTreatLandSound(); }

QString FlashcardsLearningResultNotifier::capitalize(const QString& text) const { return StringExt::capitalize(text); }

// Turns the parsed spans into Qt rich text. The text is escaped before the tags are put around it,
// so the & in "R&B" or a < in a sentence shows as typed instead of being read as markup.
QString FlashcardsLearningResultNotifier::inlineFormatted(const QString& text, const QColor& primary) const {
    QString out;
    for (const auto& span : InlineFormattedTextParser::parse(text, true)) {
        const QString escaped = span.text.toHtmlEscaped();
        switch (span.style) {
            case InlineFormattedTextParser::SpanStyle::bold: out += QStringLiteral("<b>") + escaped + QStringLiteral("</b>"); break;
            case InlineFormattedTextParser::SpanStyle::italic: out += QStringLiteral("<i>") + escaped + QStringLiteral("</i>"); break;
            case InlineFormattedTextParser::SpanStyle::primary:
                // Primary spans are bold as well as coloured. QColor::name() gives the colour as
                // #rrggbb, without its alpha.
                out += QStringLiteral("<font color=\"") + primary.name() + QStringLiteral("\"><b>") + escaped +
                       QStringLiteral("</b></font>");
                break;
            default: out += escaped; break;
        }
    }
    return out;
}

// ---- missed terms ----

void FlashcardsLearningResultNotifier::rebuildMissedGrids() {
    for (auto& grid : missedGrids_) {
        // Deleted later and not at once, because QML may still be using the old grid during this
        // event.
        if (grid) grid->deleteLater();
    }
    missedGrids_.clear();
    for (const WordIsar& term : state_.missedTerms) {
        // A child of this object, so it goes away with it if no rebuild comes first.
        auto* grid = new TermViewGridModel(this);
        // Starts from the full data of the term and then strips it down to a short card. A part
        // newly added to TermViewGridData shows up here unless it is cleared as well.
        TermViewGridData data = TermViewGridData::fromTerm(term, term.information.toOptional(), false);
        data.headingMode = TermViewHeadingMode::term;
        data.synonyms.clear();
        data.antonyms.clear();
        data.collocations.clear();
        data.translationAlternatives.clear();
        data.picture.reset();
        data.answers.clear();
        // The answer history shows under the grid, not as the grid's own statistics.
        data.term.reset();
        grid->setData(std::move(data));
        // One grid for each term in the same order, which missedTerms and its index lookup depend
        // on.
        missedGrids_.emplace_back(grid);
    }
    emit changed();
}

// Between the storing of new terms and the rebuilding of the grids QML can already read this list,
// so a term without a grid yet gets a null one. The changed signal at the end of the rebuild makes
// QML read it again.
QVariantList FlashcardsLearningResultNotifier::missedTerms() const {
    QVariantList list;
    for (std::size_t i = 0; i < state_.missedTerms.size(); ++i) {
        list.append(QVariantMap{
            {QStringLiteral("grid"), QVariant::fromValue<QObject*>(i < missedGrids_.size() ? missedGrids_[i].data() : nullptr)},
            {QStringLiteral("history"), state_.missedTerms[i].repetitions}});
    }
    return list;
}

void FlashcardsLearningResultNotifier::openMissedTerm(int index) {
    // The index comes from QML and may be stale, so one out of range is ignored.
    if (index < 0 || index >= static_cast<int>(state_.missedTerms.size())) return;
    const WordIsar& term = state_.missedTerms[static_cast<std::size_t>(index)];
    // A term with its information stored opens with that record; without one the sheet gets just
    // the term's text.
    if (const auto information = term.information.toOptional()) {
        TermSheets::openSheetForInformation(*information, term);
    } else {
        TermSheets::openSheet(WordIsarX::displayText(term));
    }
}

// ---- learned terms ----

QVariantList FlashcardsLearningResultNotifier::learnedTerms() const {
    QVariantList list;
    for (const WordIsar& term : state_.learnedTerms) {
        // The history is cut to its last 8 marks: 11 become the latest 8, while 5 stay whole.
        list.append(QVariantMap{{QStringLiteral("text"), WordIsarX::displayText(term)},
                                {QStringLiteral("translation"), WordIsarX::displayTranslation(term)},
                                {QStringLiteral("history"), term.repetitions.right(8)},
                                {QStringLiteral("selected"), selected_.contains(term.id)}});
    }
    return list;
}

// Comparing sizes is enough because the selection holds ids from this list alone, and the list has
// no repeated ids. An empty list counts as not all selected.
bool FlashcardsLearningResultNotifier::allSelected() const {
    return !state_.learnedTerms.empty() && selected_.size() == static_cast<qsizetype>(state_.learnedTerms.size());
}

void FlashcardsLearningResultNotifier::toggleLearned(int index) {
    // The selection is locked while marking runs, since the saves were started from it.
    if (marking_ || index < 0 || index >= static_cast<int>(state_.learnedTerms.size())) return;
    const std::int64_t id = state_.learnedTerms[static_cast<std::size_t>(index)].id;
    // remove returns false when the id was not selected, and just then it is added, so one call
    // flips the state either way.
    if (!selected_.remove(id)) selected_.insert(id);
    emit changed();
}

void FlashcardsLearningResultNotifier::selectAllLearned() {
    if (marking_) return;
    for (const WordIsar& term : state_.learnedTerms) selected_.insert(term.id);
    emit changed();
}

void FlashcardsLearningResultNotifier::clearLearnedSelection() {
    if (marking_) return;
    selected_.clear();
    emit changed();
}

void FlashcardsLearningResultNotifier::markSelectedAndContinue() {
    // Without this a second press would save the same terms again while the first saves are
    // running.
    if (marking_) return;
    [[maybe_unused]] QCoro::Task<void> marking = markSelected();
}

QCoro::Task<void> FlashcardsLearningResultNotifier::markSelected() {
    QPointer<FlashcardsLearningResultNotifier> self(this);
    // With nothing selected the button simply moves on.
    if (selected_.isEmpty()) {
        nextStep();
        co_return;
    }
    marking_ = true;
    emit changed();
    std::shared_ptr<FlashcardsLearningResultServices> services = services_;
    std::vector<std::int64_t> ids;
    std::vector<QCoro::Task<void>> saves;
    for (const WordIsar& term : state_.learnedTerms) {
        if (!selected_.contains(term.id)) continue;
        ids.push_back(term.id);
        // The saves all start in this loop and are awaited afterwards, so they overlap instead of
        // queueing. ids and saves are filled together and share their positions. No wait happens
        // inside the loop, so the list cannot change under it.
        saves.push_back(services->markAsLearned(term));
    }
    std::set<std::int64_t> saved;
    bool failed = false;
    for (std::size_t i = 0; i < saves.size(); ++i) {
        // The try sits inside the loop, so one failed save does not keep the later ones from being
        // awaited and recorded. Just locals are used here, which lets the loop finish even if this
        // object is gone.
        try {
            co_await saves[i];
            saved.insert(ids[i]);
        } catch (const std::exception& e) {
            failed = true;
            flashcardsLearningResultNotifierLog().warning(QStringLiteral("Marking a term as learned failed: ") + QString::fromUtf8(e.what()));
        }
    }
    if (!self) co_return;
    marking_ = false;
    // Saved terms leave the list and the selection, so a retry never marks them twice.
    for (std::int64_t id : saved) selected_.remove(id);
    // With 4, 7 and 9 selected and 7 failing, 4 and 9 leave the list while 7 stays, still selected
    // for another try.
    update([&](FlashcardsLearningResultState& s) {
        std::erase_if(s.learnedTerms, [&](const WordIsar& t) { return saved.contains(t.id); });
    });
    if (failed) {
        services->showErrorToast(QStringLiteral("common.errors.unknown"));
        // The step does not change after a failure; pressing again retries what is left.
        co_return;
    }
    nextStep();
}

// ---- reminders ----

void FlashcardsLearningResultNotifier::togglePermissions() {
    if (permissionBusy_) return;
    [[maybe_unused]] QCoro::Task<void> asking = runTogglePermissions();
}

// Asks for the permission, then reads it afresh and goes by that reading, not by the outcome of
// the request. A refusal leads to the dialog about the app settings, as long as this object still
// exists.
QCoro::Task<void> FlashcardsLearningResultNotifier::runTogglePermissions() {
    QPointer<FlashcardsLearningResultNotifier> self(this);
    std::shared_ptr<FlashcardsLearningResultServices> services = services_;
    // Raised before the first wait, so further presses are ignored while the question is open.
    permissionBusy_ = true;
    emit changed();
    try {
        auto request = services->requestNotificationPermission();
        co_await request;
        auto refreshing = services->refreshNotificationPermission();
        const bool allowed = co_await refreshing;
        if (allowed) {
            services->reportReminderEnabled();
            services->showSuccessToast(QStringLiteral("onboarding.notifications.toasts.enabled"));
        } else if (self) {
            auto dialog = services->showGoToAppSettingsDialog(QStringLiteral("onboarding.notifications.dialog.allowNotifications"));
            co_await dialog;
        }
    } catch (const std::exception& e) {
        flashcardsLearningResultNotifierLog().warning(QStringLiteral("Asking for the notification permission failed: ") + QString::fromUtf8(e.what()));
    }
    if (!self) co_return;
    permissionBusy_ = false;
    emit changed();
    // The flow moves on whatever the outcome was: allowed, refused or failed.
    nextStep();
}

}  // namespace tavirol
