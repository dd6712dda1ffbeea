/*
 * Turns one flow's view model into values that QML can bind to, and passes taps, paging and saving
 * back to it. attach() picks the view model by the current parameters, and its changes and those
 * of the local dictionaries are both forwarded as the one stateChanged signal that the bindings
 * listen to. Nothing is attached before componentComplete(), so the getters answer with empty
 * values until then. A save moves the submit status from idle to loading, then back to idle on
 * failure or on to success, and the done signal follows after a pause.
 */
#include "dictionary_pick_terms_controller.h"

#include "dictionary_pick_terms_sounds.h"
#include "shared/extensions/device_size.h"

#include "services/i18n/i18n_service.h"
#include "services/logger/logger_service.h"
#include "shared/components/toast_service.h"
#include "shared/services/collections/collection_notifier.h"

#include <QPointer>
#include <QVariantMap>

namespace tavirol {

namespace {
const DevLogger& dictionaryPickTermsControllerLog() {
    static const DevLogger log(QStringLiteral("dictionary_pick_terms"));
    return log;
}
}  // namespace

// The placeholders complete the last row of three and always number at least one while more may
// come: 7 cards get 2, 8 get 1, and 6 get a full row of 3. With no cards yet there are 3. The grid
// therefore keeps a cell that can ask for the next page.
std::vector<PickTermsCell> PickTermsGrid::cells(int n, bool allSuggestionsShown) {
    const int fillers = allSuggestionsShown ? 0 : 3 - (n % 3);
    std::vector<PickTermsCell> out(static_cast<std::size_t>(n), PickTermsCell::card);
    out.insert(out.end(), static_cast<std::size_t>(fillers), PickTermsCell::placeholder);
    out.insert(out.end(), 3, PickTermsCell::spacer);
    return out;
}

DictionaryPickTermsController::DictionaryPickTermsController(QObject* parent) : QObject(parent) {
    doneTimer_.setSingleShot(true);
    doneTimer_.setInterval(450);
    connect(&doneTimer_, &QTimer::timeout, this, &DictionaryPickTermsController::done);
    // QML sets the properties one by one while it builds the component; ignoring those changes
    // until it is complete means a single attach with all the values in place instead of one flow
    // for each half-set combination.
    connect(this, &DictionaryPickTermsController::paramsChanged, this, [this] {
        if (complete_) attach();
    });
}

void DictionaryPickTermsController::componentComplete() {
    complete_ = true;
    // The dictionaries only refine the empty state, so failing to reach them is logged and the
    // flow is still attached.
    try {
        connect(collectionProvider.get().get(), &CollectionNotifier::changed, this,
                &DictionaryPickTermsController::stateChanged);
    } catch (const std::exception& e) {
        dictionaryPickTermsControllerLog().warning(QStringLiteral("The local dictionaries are not available"), LogError(e));
    }
    attach();
}

// Parameters from useParams() win over the properties for good: a later property change attaches
// again, but with the given ones. An empty collection id leaves the target collection unset, which
// means the whole dictionary.
DictionaryPickTermsParams DictionaryPickTermsController::params() const {
    if (givenParams_) return *givenParams_;
    DictionaryPickTermsParams p;
    p.targetCount = targetCount_;
    if (!collectionId_.isEmpty()) p.targetCollectionId = collectionId_;
    p.isOnboarding = onboarding_;
    return p;
}

void DictionaryPickTermsController::useParams(DictionaryPickTermsParams params) {
    givenParams_ = std::move(params);
    if (complete_) attach();
}

void DictionaryPickTermsController::attach() {
    // The view model is shared and may outlive this controller's use of it, so its signals are cut
    // first. This also prevents a double connection when the pod returns the same view model
    // again.
    if (viewModel_) disconnect(viewModel_.get(), nullptr, this, nullptr);
    viewModel_ = dictionaryTermsPickerPod(params());
    connect(viewModel_.get(), &DictionaryPickTermsViewModel::stateChanged, this,
            &DictionaryPickTermsController::stateChanged);
    // The new view model may already hold suggestions and will not announce them by itself, so the
    // bindings are told to read again.
    emit stateChanged();
}

bool DictionaryPickTermsController::dictionariesLoading() const {
    try {
        return collectionProvider().wordsState() == DictionaryLoadingState::loading;
    } catch (const std::exception&) {
        // Counting an unreachable provider as not loading lets showEmpty() become true instead of
        // waiting for a load that cannot be observed.
        return false;
    }
}

bool DictionaryPickTermsController::dictionariesLoaded() const {
    try {
        return collectionProvider().isDictionaryHealthy();
    } catch (const std::exception&) {
        return false;
    }
}

QString DictionaryPickTermsController::learningLocale() const {
    if (!viewModel_) return {};
    return viewModel_->flowCourse().canonicalCodes().first;
}

QVariantList DictionaryPickTermsController::cells() const {
    QVariantList out;
    if (!viewModel_) return out;
    const auto& state = viewModel_->state();
    // The words are keyed by the language alone ("en"), not by the course's full tags.
    const LanguagePair pair = viewModel_->flowCourse().languagePair();
    const QString learning = pair.originLanguage.languageCode;
    const QString translation = pair.translationLanguage.languageCode;
    const auto kinds = PickTermsGrid::cells(static_cast<int>(state.suggestions.size()), state.allSuggestionsShown);
    bool firstPlaceholder = true;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        QVariantMap cell;
        switch (kinds[i]) {
        case PickTermsCell::card: {
            // The cards come first in kinds and there is one for each suggestion, so the same
            // index fits both lists.
            const auto& s = state.suggestions[i];
            cell[QStringLiteral("kind")] = QStringLiteral("card");
            cell[QStringLiteral("key")] = s->key;
            cell[QStringLiteral("word")] = s->getText(learning);
            cell[QStringLiteral("prefix")] = s->prefix();
            cell[QStringLiteral("transliteration")] = s->latinTranscription();
            cell[QStringLiteral("translation")] = s->getText(translation);
            const auto url = s->collectionItem ? s->collectionItem->preferredThumbnailImageUrl() : std::nullopt;
            cell[QStringLiteral("imageUrl")] = url.value_or(QString());
            cell[QStringLiteral("picked")] = s->isPicked;
            // At the batch limit only the unpicked cards are blocked; a picked one must stay
            // tappable so that the user can free a place.
            cell[QStringLiteral("blocked")] = !s->isPicked && state.isBatchLimitReached();
            break;
        }
        case PickTermsCell::placeholder:
            cell[QStringLiteral("kind")] = QStringLiteral("placeholder");
            // Only the first placeholder carries the trigger, so one row of them does not ask for
            // the next page several times. Once everything is shown there are no placeholders and
            // so no trigger.
            cell[QStringLiteral("trigger")] = firstPlaceholder;
            cell[QStringLiteral("index")] = static_cast<int>(i);
            firstPlaceholder = false;
            break;
        case PickTermsCell::spacer:
            cell[QStringLiteral("kind")] = QStringLiteral("spacer");
            break;
        }
        out.append(cell);
    }
    return out;
}

// With no suggestions, allSuggestionsShown decides between this and showEmpty(): false means the
// search may still bring some, true means it has ended. While the dictionaries load after the
// search has ended, neither is shown.
bool DictionaryPickTermsController::showSkeleton() const {
    return viewModel_ && viewModel_->state().suggestions.empty() && !viewModel_->state().allSuggestionsShown;
}

bool DictionaryPickTermsController::showEmpty() const {
    return viewModel_ && viewModel_->state().suggestions.empty() && viewModel_->state().allSuggestionsShown &&
           !dictionariesLoading();
}

// Without a collection the text is about the search. With one, healthy dictionaries mean its words
// were all added already, while otherwise the words may simply not be there yet.
// emptySubtitleKey() must branch in the same way to match.
QString DictionaryPickTermsController::emptyTitleKey() const {
    if (collectionId_.isEmpty()) return QStringLiteral("terms_picker.errors.explore_no_terms.title");
    return dictionariesLoaded() ? QStringLiteral("terms_picker.errors.all_added.title")
                                : QStringLiteral("terms_picker.errors.no_terms.title");
}

QString DictionaryPickTermsController::emptySubtitleKey() const {
    if (collectionId_.isEmpty()) return QStringLiteral("terms_picker.errors.explore_no_terms.subtitle");
    return dictionariesLoaded() ? QStringLiteral("terms_picker.errors.all_added.subtitle")
                                : QStringLiteral("terms_picker.errors.no_terms.subtitle");
}

// The one case without a refresh is a collection with healthy dictionaries, where the text says
// that everything is added.
bool DictionaryPickTermsController::emptyRefresh() const { return collectionId_.isEmpty() || !dictionariesLoaded(); }

int DictionaryPickTermsController::pickedCount() const { return viewModel_ ? viewModel_->state().pickedCount() : 0; }

int DictionaryPickTermsController::requiredPickCount() const {
    return viewModel_ ? viewModel_->state().requiredPickCount() : 0;
}

bool DictionaryPickTermsController::completed() const { return viewModel_ && viewModel_->state().isCompleted(); }

// The goal is dropped once it is passed: with 1 required, the label goes "0/1", "1/1", then "2".
QString DictionaryPickTermsController::progressLabel() const {
    const int picked = pickedCount();
    const int required = requiredPickCount();
    return picked > required ? QString::number(picked) : QString::number(picked) + QLatin1Char('/') + QString::number(required);
}

// A blocked card returns before the toggle and before any sound. A key that matches no suggestion
// still reaches the view model and plays the select sound, but word stays empty and nothing is
// spoken.
bool DictionaryPickTermsController::toggle(const QString& key) {
    if (!viewModel_) return false;
    const auto& state = viewModel_->state();
    QString word;
    for (const auto& s : state.suggestions) {
        if (s->key != key) continue;
        if (!s->isPicked && state.isBatchLimitReached()) {
            toastServicePod().showInfoToast(
                i18nServicePod().translate(QStringLiteral("explore_pages.collection.feedback.tooMuchWords")));
            return false;
        }
        word = s->getText(viewModel_->flowCourse().languagePair().originLanguage.languageCode);
        break;
    }
    const bool picked = viewModel_->toggleTermSelection(key);
    // The select sound whatever the tap did; a pick also says the word.
    auto sounds = pickTermsSoundsPod.get();
    sounds->playSelectSound();
    // The text was looked up by the bare language code, but the voice needs the full locale, hence
    // learningLocale().
    if (picked && !word.isEmpty()) sounds->speak(word, learningLocale());
    return picked;
}

double DictionaryPickTermsController::bottomPadding() const {
    try {
        return deviceSizePod().screenContentMainBottomPadding();
    } catch (const std::exception&) {
        return 32;
    }
}

void DictionaryPickTermsController::loadMore() {
    if (viewModel_) viewModel_->loadMoreSuggestions();
}

void DictionaryPickTermsController::refresh() {
    // The controller is passed as an argument, not captured, because arguments are kept in the
    // coroutine's frame while the lambda itself is gone after the first suspension. The QPointer
    // turns null if the screen closes during the reload.
    [](QPointer<DictionaryPickTermsController> self) -> QCoro::Task<void> {
        try {
            auto reload = collectionProvider().forceReloadDictionaries();
            co_await reload;
        } catch (const std::exception& e) {
            dictionaryPickTermsControllerLog().error(QStringLiteral("Failed to reload the dictionaries"), LogError(e));
        }
        // Also sent after a failed reload, so that the empty state is read again from whatever the
        // provider now reports.
        if (self) emit self->stateChanged();
    }(this);
}

void DictionaryPickTermsController::submit(bool successToast) {
    [](DictionaryPickTermsController* self, bool toast) -> QCoro::Task<void> {
        auto run = self->runSubmit(toast);
        co_await run;
    }(this, successToast);
}

QCoro::Task<void> DictionaryPickTermsController::runSubmit(bool successToast) {
    // A tap during a running save is dropped here. That works because the status becomes "loading"
    // before the first co_await.
    if (!viewModel_ || submitStatus_ == QLatin1String("loading") || !completed()) co_return;
    submitStatus_ = QStringLiteral("loading");
    emit stateChanged();
    QPointer<DictionaryPickTermsController> self(this);
    // This copy keeps the view model alive until the save ends, even if the controller is
    // destroyed or attached to another flow meanwhile.
    auto viewModel = viewModel_;
    int saved = 0;
    bool failed = false;
    try {
        auto saving = viewModel->saveSelectedTerms(WordIsarSource::termsPicker);
        saved = co_await saving;
    } catch (const std::exception& e) {
        dictionaryPickTermsControllerLog().error(QStringLiteral("Failed to save the picked terms"), LogError(e));
        failed = true;
    }
    // The save itself has finished by now; with the controller gone there is no status to set and
    // no toast to show, and members must not be touched.
    if (!self) co_return;
    // Picks that saved nothing are a failure too: the picks stay for another try.
    if (failed || saved == 0) {
        submitStatus_ = QStringLiteral("idle");
        emit stateChanged();
        toastServicePod().showTranslatedErrorToast(QStringLiteral("common.errors.unknown"));
        co_return;
    }
    if (successToast)
        toastServicePod().showInfoToast(i18nServicePod().translatePlural(
            QStringLiteral("explore_pages.collection.feedback.successfullyAdded"), saved, {QString::number(saved)}));
    submitStatus_ = QStringLiteral("success");
    emit stateChanged();
    pickTermsSoundsPod().playWordAddedSound();
    // The views show "success" for the timer's 450 ms before done() is emitted.
    doneTimer_.start();
}

}  // namespace tavirol
