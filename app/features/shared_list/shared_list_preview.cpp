/*
 * Loads a shared word list by its code, shows it in a bottom sheet and adds the picked words for
 * the user. setCode() subscribes to the provider, and its answers go through readLoad(), which
 * refreshes the have flags, starts the dictionary details and ends in rebuild(). Changes of
 * search, order, filter or selection end in rebuild() too, which makes the tiles anew and emits
 * changed. Positions in list_->words are the common key of have_, selection_, visible_ and the
 * tiles, so a different list must clear the selection. Coroutines hold a copy of alive_ to learn
 * whether the sheet is gone.
 */
#include "features/shared_list/shared_list_preview.h"

#include "api/shared_lists/shared_lists_api.h"
#include "core/navigation/app_navigation.h"
#include "core/theme/app_theme.h"
#include "features/explore/explore_sense_details.h"
#include "features/languages/language_selection_modal.h"
#include "features/onboarding/onboarding_answers.h"
#include "features/shared_list/report_deck.h"
#include "platform/haptics.h"
#include "platform/toast_presenter.h"
#include "services/firebase/remote_config.h"
#include "services/i18n/i18n_service.h"
#include "shared/components/toast_service.h"
#include "shared/helpers/guarded.h"
#include "shared/services/languages_service/learning_language.h"
#include "shared/services/profile_service.h"
#include "shared/services/user_preference_service.h"
#include "shared/services/word_lists_service.h"
#include "shared/services/words_service.h"

#include <algorithm>

namespace tavirol {

using SharedListRules::isSameLanguage;

// A failed request becomes a value with a problem instead of an error, so the sheet can tell a
// missing list from a paused server. The handlers are tried in order, so the two specific ones
// must stay above std::exception.
const FuturePodFamily<QString, SharedListLoad> sharedListPreviewProvider(
    [](QString code) -> QCoro::Task<SharedListLoad> {
        SharedListLoad load;
        const QString translationCode = SharedListRules::readerTranslationCode(currentLanguagePairProvider().value());
        auto api = sharedListsApiPod.get();
        try {
            auto opening = api->sharedList(code, translationCode);
            load.list = co_await std::move(opening);
        } catch (const SharedListNotFound&) {
            load.problem = SharedListLoad::Problem::notFound;
        } catch (const SharedListsPaused&) {
            load.problem = SharedListLoad::Problem::paused;
        } catch (const std::exception&) {
            load.problem = SharedListLoad::Problem::failed;
        }
        // Runs for each load that brings someone else's list, a reload included; the owner's own
        // views send no event.
        if (load.list && !load.list->isOwn) {
            // Not awaited: the client logs a failure.
            auto recording = api->recordEvent(code, QStringLiteral("opened"));
            Q_UNUSED(recording);
        }
        co_return load;
    },
    FamilyDisposal::autoDispose);

// The remote switch is checked here, before a sheet exists: with links off the user gets a toast
// and no request for the list is started from here.
void openSharedListPreview(const QString& code) {
    if (!remoteConfigPod().areSharedListLinksEnabled()) {
        toastPresenterPod().showInfoToast(i18nServicePod().translate(QStringLiteral("shared_list.preview.unavailable")));
        return;
    }
    FlexibleSheetOptions options;
    options.anchors = {0.0, 0.9};
    // Initial, lowest and highest height are equal, so the open sheet has one height, 0.9.
    options.initHeight = 0.9;
    options.minHeight = 0.9;
    options.maxHeight = 0.9;
    PageScreen screen{QUrl(QStringLiteral("qrc:/Tavirol/features/shared_list/SharedListPreviewSheet.qml")),
                      {{QStringLiteral("code"), code}}};
    auto opening = appNavigationPod().openFlexibleBottomSheet(std::move(screen), ModalRouteName::sharedListPreview, options);
    Q_UNUSED(opening);
}

// ---- rules of the sheet ----

std::vector<int> SharedListPreview::newWordIndexes(const std::vector<bool>& have) {
    // Gives the positions whose flag is false, in rising order: {true, false, false} gives {1, 2}.
    std::vector<int> out;
    for (std::size_t i = 0; i < have.size(); ++i)
        if (!have[i]) out.push_back(static_cast<int>(i));
    return out;
}

// Ownership is tested before the name, so the user's own list never shows their name. A name of
// spaces only is empty after trimming and falls to the learner text.
QString SharedListPreview::ownerText(const SharedList& list) {
    auto& i18n = i18nServicePod();
    if (list.isOwn) return i18n.translate(QStringLiteral("shared_list.deck.by_you"));
    const QString owner = list.ownerName.trimmed();
    if (!owner.isEmpty()) return i18n.translate(QStringLiteral("shared_list.deck.by"), {owner});
    return i18n.translate(QStringLiteral("shared_list.deck.by_learner"));
}

// A stored count below 1 is taken as not known, and the words that came with the list are counted:
// 0 with 12 words gives 12.
std::int64_t SharedListPreview::headerWordCount(const SharedList& list) {
    return list.wordCount >= 1 ? list.wordCount : static_cast<std::int64_t>(list.words.size());
}

namespace {
// Indexed by the numeric value of DeckWordsShowing, and kOrderNames by that of DeckWordOrder. A
// new or moved enum value needs the same change here and in the loop bounds of setShowing() and
// setOrder().
const char* const kShowingNames[] = {"all", "fresh", "have"};
const char* const kOrderNames[] = {"deck", "newest", "alphabet", "alphabetDesc"};
}  // namespace

// ---- the view model ----

SharedListPreviewViewModel::SharedListPreviewViewModel(QObject* parent) : QObject(parent) {
    followInterfaceLanguage(this, [this] { emit changed(); });
    guarded(log_, QStringLiteral("Following the deck and the course"), [&] {
        connect(&wordsServicePod(), &WordsService::changed, this, [this] {
            const std::size_t size = wordsServicePod().currentDeck().size();
            Q_UNUSED(size);
            // The flags come first because rebuild() reads them for the filter and for the state
            // of each tile.
            recomputeHave();
            rebuild();
        });
        connect(&currentLanguagePairProvider(), &CurrentLanguagePair::changed, this, [this] {
            // A new course loads the list again and starts the view anew.
            loading_ = true;
            list_.reset();
            resetView();
            // Before setCode() there is no code and so no load to repeat.
            if (!code_.isEmpty()) sharedListPreviewProvider.invalidate(code_);
            rebuild();
        });
    });
    guarded(log_, QStringLiteral("Following the card settings"), [&] {
        // The tiles show the details the user chose for word tiles.
        connect(userPreferencesPod.get().get(), &UserPreferenceService::changed, this, [this] { rebuild(); });
    });
}

// Running coroutines share ownership of this flag, so they can still read it after the view model
// is destroyed.
SharedListPreviewViewModel::~SharedListPreviewViewModel() { *alive_ = false; }

// Setting the same code again does nothing; reload() is the way to ask for the list once more.
void SharedListPreviewViewModel::setCode(const QString& code) {
    if (code == code_) return;
    code_ = code;
    emit codeChanged();
    guarded(log_, QStringLiteral("Loading a shared list"), [&] { watch(); });
}

void SharedListPreviewViewModel::watch() {
    // Assigning the new subscription replaces the one for the former code. The direct readLoad()
    // after it shows the present state at once, without waiting for a notification.
    subscription_ = sharedListPreviewProvider.listen(code_, [this] { readLoad(); });
    readLoad();
}

// Takes over the provider's state: a value sets the list and the problem together, and an error
// without a value becomes the failed problem. Both end in rebuild().
void SharedListPreviewViewModel::readLoad() {
    const FamilyValue<SharedListLoad> state = sharedListPreviewProvider(code_);
    // A reload keeps what is shown until its answer arrives.
    if (state.loading && (list_ || problem_ != SharedListLoad::Problem::none)) return;
    loading_ = state.loading || !state.value;
    if (state.value) {
        // Only a list that differs from the shown one counts as fresh. A reload that brings an
        // equal list keeps the selection, the search, the order and the details already loaded.
        const bool fresh = !list_ || !state.value->list || !(*list_ == *state.value->list);
        problem_ = state.value->problem;
        list_ = state.value->list;
        if (fresh) resetView();
        recomputeHave();
        // Details are fetched only when the list teaches the language the user is learning, and
        // once per fresh list. The increment gives this fetch its own number, so that an earlier
        // one can be told apart when it ends.
        if (fresh && list_ && sameLearningLanguage()) {
            auto loading = loadDetails(++detailsGeneration_);
            Q_UNUSED(loading);
        }
    } else if (state.hasError()) {
        // Failures of the request itself arrive as values above; this is for an error of the
        // provider's own.
        problem_ = SharedListLoad::Problem::failed;
        loading_ = false;
    }
    rebuild();
}

// Puts the view back to its start. The selection must go because it holds positions, which would
// point at other words in another list. Raising the generation makes a details fetch that is still
// running drop its result.
void SharedListPreviewViewModel::resetView() {
    selection_.clear();
    search_.clear();
    order_ = DeckWordOrder::deck;
    showing_ = DeckWordsShowing::all;
    details_.clear();
    ++detailsGeneration_;
}

// Fetches the details for all words of the list and shows them only if nothing newer has begun.
// With fetch 4 running, a reset makes the generation 5 and the next fetch gets 6, so the answer of
// 4 is dropped.
QCoro::Task<void> SharedListPreviewViewModel::loadDetails(std::uint64_t generation) {
    std::shared_ptr<bool> alive = alive_;
    if (!list_) co_return;
    // The words and the pair are copied before the wait, since list_ and the course can change
    // during it.
    std::vector<SharedListWord> words = list_->words;
    const LanguagePair pair = currentLanguagePairProvider().value();
    SharedWordDetails details;
    try {
        auto fetching = sharedListAdderProvider().dictionaryDetails(std::move(words), pair);
        details = co_await std::move(fetching);
    } catch (const std::exception& e) {
        if (*alive) log_.error(QStringLiteral("Failed to load shared words details"), e);
        co_return;
    }
    // The alive flag is tested first because detailsGeneration_ is a member and may be read only
    // while the object exists.
    if (!*alive || generation != detailsGeneration_) co_return;
    details_ = std::move(details);
    rebuild();
}

// Asks the adder for each word whether the user has it already. Call it after list_ or the user's
// deck changes and before rebuild().
void SharedListPreviewViewModel::recomputeHave() {
    have_.clear();
    if (!list_) return;
    guarded(log_, QStringLiteral("Marking the words the deck has"), [&] {
        const SharedListAdder& adder = sharedListAdderProvider();
        for (const auto& w : list_->words) have_.push_back(adder.existing(w, *list_).has_value());
    });
    // If the marking stopped early, the remaining words count as new. The size must equal the word
    // count, as have_ is indexed by word position without a further check.
    have_.resize(list_->words.size(), false);
}

bool SharedListPreviewViewModel::sameLearningLanguage() const {
    if (!list_) return false;
    return isSameLanguage(list_->learningLanguageCode,
                          SharedListRules::readerLearningCode(currentLanguagePairProvider().value()));
}

bool SharedListPreviewViewModel::sameTranslationLanguage() const {
    if (!list_) return false;
    return isSameLanguage(list_->translationLanguageCode,
                          SharedListRules::readerTranslationCode(currentLanguagePairProvider().value()));
}

// Words can be picked only from someone else's list in the language of the current course.
// newCount(), visiblePickable(), toggle() and the tile states rest on this rule.
bool SharedListPreviewViewModel::canPick() const { return list_ && !list_->isOwn && sameLearningLanguage(); }

// Returns -1 when nothing can be picked, which differs from 0, where the user has every word.
int SharedListPreviewViewModel::newCount() const {
    if (!canPick()) return -1;
    return static_cast<int>(SharedListPreview::newWordIndexes(have_).size());
}

// Counted as the rest: with 10 words of which 7 are new it gives 3.
int SharedListPreviewViewModel::haveCount() const {
    return totalCount() - static_cast<int>(SharedListPreview::newWordIndexes(have_).size());
}

// The positions that pass the present search and filter and that the user does not have yet, in
// the order shown.
std::vector<int> SharedListPreviewViewModel::visiblePickable() const {
    std::vector<int> out;
    if (!canPick()) return out;
    for (int i : visible_)
        if (!have_[static_cast<std::size_t>(i)]) out.push_back(i);
    return out;
}

bool SharedListPreviewViewModel::allVisibleSelected() const {
    const auto pickable = visiblePickable();
    // The test for empty is needed because all_of is true for an empty range, which would report a
    // full selection when nothing can be picked.
    return !pickable.empty() && std::all_of(pickable.begin(), pickable.end(), [&](int i) { return selection_.contains(i); });
}

// A list that is present wins over loading and problem, so a reload does not hide it. No list and
// no problem yet also reads as loading.
QString SharedListPreviewViewModel::status() const {
    if (list_) return QStringLiteral("list");
    if (loading_ || problem_ == SharedListLoad::Problem::none) return QStringLiteral("loading");
    return QStringLiteral("problem");
}

QString SharedListPreviewViewModel::problemTitle() const {
    switch (problem_) {
    case SharedListLoad::Problem::notFound: return QStringLiteral("shared_list.preview.not_found_title");
    case SharedListLoad::Problem::paused: return QStringLiteral("shared_list.share.paused");
    case SharedListLoad::Problem::failed: return QStringLiteral("shared_list.preview.error");
    case SharedListLoad::Problem::none: break;
    }
    return {};
}

QString SharedListPreviewViewModel::problemText() const {
    return problem_ == SharedListLoad::Problem::notFound ? QStringLiteral("shared_list.preview.not_found_text") : QString();
}

// A missing list and a paused server offer no retry; only a failed load does.
bool SharedListPreviewViewModel::canRetry() const { return problem_ == SharedListLoad::Problem::failed; }

QString SharedListPreviewViewModel::ownerLine() const {
    if (!list_) return {};
    return guarded(log_, QStringLiteral("Writing the owner line"), [&] {
        // The count goes in twice: as a number that chooses the plural form and as the text put
        // into the phrase.
        return SharedListPreview::ownerText(*list_) + QStringLiteral(" · ") +
               i18nServicePod().translatePlural(QStringLiteral("models.words.displayName"),
                                                static_cast<double>(SharedListPreview::headerWordCount(*list_)),
                                                {QString::number(SharedListPreview::headerWordCount(*list_))});
    });
}

QString SharedListPreviewViewModel::openedText() const {
    if (!list_) return {};
    return guarded(log_, QStringLiteral("Writing the opened count"), [&] {
        return i18nServicePod().translate(QStringLiteral("shared_list.deck.opened"), {QString::number(list_->openedCount)});
    });
}

QString SharedListPreviewViewModel::showing() const { return QLatin1String(kShowingNames[static_cast<int>(showing_)]); }

// Looks the name up in the table; an unknown name or the one already set changes nothing and
// rebuilds nothing.
void SharedListPreviewViewModel::setShowing(const QString& value) {
    for (int i = 0; i < 3; ++i)
        if (value == QLatin1String(kShowingNames[i]) && showing_ != static_cast<DeckWordsShowing>(i)) {
            showing_ = static_cast<DeckWordsShowing>(i);
            rebuild();
        }
}

QString SharedListPreviewViewModel::order() const { return QLatin1String(kOrderNames[static_cast<int>(order_)]); }

void SharedListPreviewViewModel::setOrder(const QString& value) {
    for (int i = 0; i < 4; ++i)
        if (value == QLatin1String(kOrderNames[i]) && order_ != static_cast<DeckWordOrder>(i)) {
            order_ = static_cast<DeckWordOrder>(i);
            rebuild();
        }
}

// The descending alphabet leaves the switch and takes the last return, so every path gives a key.
QString SharedListPreviewViewModel::orderLabel() const {
    switch (order_) {
    case DeckWordOrder::deck: return QStringLiteral("shared_list.preview.order_deck");
    case DeckWordOrder::newest: return QStringLiteral("word_list_page.sortSheet.direction.newest");
    case DeckWordOrder::alphabet: return QStringLiteral("word_list_page.sortBy.alphabet.asc");
    case DeckWordOrder::alphabetDesc: break;
    }
    return QStringLiteral("word_list_page.sortBy.alphabet.desc");
}

void SharedListPreviewViewModel::setSearch(const QString& value) {
    if (value == search_) return;
    search_ = value;
    rebuild();
}

// The order of the tests decides: the user's own list first, then a different course, then the
// words. With new words the add button waits for a selection, and only a list without new words
// reads as all added.
QString SharedListPreviewViewModel::footer() const {
    if (!list_) return QStringLiteral("none");
    if (list_->isOwn) return QStringLiteral("own");
    if (!sameLearningLanguage()) return QStringLiteral("otherCourse");
    const bool anyNew = !SharedListPreview::newWordIndexes(have_).empty();
    if (anyNew) return selection_.isEmpty() ? QStringLiteral("none") : QStringLiteral("add");
    return QStringLiteral("allAdded");
}

QString SharedListPreviewViewModel::addLabel() const {
    return guarded(log_, QStringLiteral("Writing the add label"), [&] {
        return i18nServicePod().translatePlural(QStringLiteral("explore_pages.collection.actions.addSelected"),
                                                selection_.size(), {QString::number(selection_.size())});
    });
}

QString SharedListPreviewViewModel::otherLanguageName() const {
    if (!list_) return {};
    return guarded(log_, QStringLiteral("Naming the list's language"), [&] {
        const QString code = list_->learningLanguageCode;
        const QString name = LearningLanguage::localizedName(code, LearningLanguage::displayNameForCode(code),
                                                             i18nServicePod().currentLocale().tag());
        return OnboardingLanguageTexts::withoutRegion(name);
    });
}

// Uses the same search over the user's pairs as otherCourseAction(), so the label says switch
// exactly when the action finds a pair to switch to. Keep the two conditions alike.
QString SharedListPreviewViewModel::otherCourseLabel() const {
    if (!list_) return {};
    return guarded(log_, QStringLiteral("Looking for the list's course"), [&] {
        for (const auto& pair : profileServicePod().languagePairs())
            if (isSameLanguage(pair.originLanguage.languageCode, list_->learningLanguageCode))
                return QStringLiteral("shared_list.preview.switch_course");
        return QStringLiteral("shared_list.preview.add_course");
    });
}

// Fills only the fields whose switch is on. It needs list_ to be set, while info may be null, in
// which case the category and the transcription stay out.
WordCardContent SharedListPreviewViewModel::tileContent(const SharedListWord& w, const TermInformation* info,
                                                        const QString& readerCode, const QString& readerFullCode,
                                                        const TermTileSwitches& s) const {
    const auto texts = SharedListRules::sharedWordTexts(w, info, sameTranslationLanguage());
    WordCardContent c;
    c.language = list_->learningLanguageCode;
    c.headingMode = s.showTerm ? TermViewHeadingMode::term : TermViewHeadingMode::translation;
    if (s.showTerm) {
        c.text = w.text;
        c.speechLocale = SharedListRules::baseLanguage(list_->learningLanguageCode);
    }
    if (s.showTranslation)
        c.translation = SharedListRules::readerTranslation(w, list_->translationLanguageCode, readerCode);
    if (s.showPartOfSpeech && info) {
        c.lexicalCategory = info->lexicalCategory;
        c.lexicalCategoryLabel = info->displayLexicalCategory();
    }
    if (s.showTranscription && info) c.transcription = info->displayTranscription().value_or(QString());
    // A word whose dictionary details have not arrived gets no line yet.
    if (s.showSoundsLike && !(w.dictionary && w.senseId && !info)) {
        c.soundsLike = true;
        c.readerLanguage = readerFullCode;
    }
    if (s.showPicture && w.dictionary && w.dictionary->imageUrl && !w.dictionary->imageUrl->isEmpty())
        c.pictureUrl = w.dictionary->imageUrl;
    if (s.showDefinition) c.definition = texts.definition;
    if (s.showExample) c.example = exampleForDisplay(texts.example);
    // Set even when the term itself is switched off, unlike c.text.
    c.highlightedWord = w.text;
    return c;
}

// Makes the tiles anew from the list, the flags, the selection, the details and the card settings.
// Nothing is patched in place, so any change to one of these must be followed by a call. Without a
// list the tiles are empty, and changed is still emitted.
void SharedListPreviewViewModel::rebuild() {
    guarded(log_, QStringLiteral("Showing the shared list"), [&] {
        visible_.clear();
        tiles_.clear();
        // The tiles hold raw pointers to the content models that contents_ owns. The old models
        // move here so that they outlive the signal: views still bound to them would otherwise
        // point at deleted objects.
        std::vector<std::unique_ptr<WordCardContentModel>> kept;
        kept.swap(contents_);
        if (list_) {
            // Guards the lookups by position below when the flags are shorter than the word list.
            have_.resize(list_->words.size(), false);
            visible_ = deckWordIndexes(list_->words, have_, order_, search_, showing_);
            const LanguagePair pair = currentLanguagePairProvider().value();
            const QString readerCode = SharedListRules::readerTranslationCode(pair);
            const QString readerFullCode = LocaleX::fullLanguageCode(pair.translationLanguage);
            const TermTileSwitches switches = WordCards::listSwitches(guarded(
                log_, QStringLiteral("Reading the card settings"),
                [] { return userPreferencesPod().state().wordListPreferences; }, WordListPreferences{}));
            const bool same = sameTranslationLanguage();
            const bool pickable = canPick();
            for (int i : visible_) {
                const SharedListWord& w = list_->words[static_cast<std::size_t>(i)];
                // Stays null for a word without a sense id or whose details have not arrived; the
                // tile is then built from the shared word alone.
                const TermInformation* info = nullptr;
                if (w.senseId)
                    if (auto it = details_.find(*w.senseId); it != details_.end()) info = &it->second;
                auto model = std::make_unique<WordCardContentModel>();
                model->setContent(tileContent(w, info, readerCode, readerFullCode, switches));
                const bool has = have_[static_cast<std::size_t>(i)];
                // Having the word comes first, so a picked word that has since entered the deck
                // shows as had. Plain is for lists from which nothing can be picked.
                const QString state = has ? QStringLiteral("have")
                                          : pickable ? (selection_.contains(i) ? QStringLiteral("picked") : QStringLiteral("pickable"))
                                                     : QStringLiteral("plain");
                // Must agree with the checks in openDetails(), or a tile would offer details that
                // do not open.
                const bool details = !has && sameLearningLanguage() && w.senseId && !same;
                tiles_.push_back(QVariantMap{{QStringLiteral("index"), i},
                                             {QStringLiteral("state"), state},
                                             {QStringLiteral("content"), QVariant::fromValue(static_cast<QObject*>(model.get()))},
                                             {QStringLiteral("audioText"), w.text},
                                             {QStringLiteral("audioLocale"), list_->learningLanguageCode},
                                             {QStringLiteral("hasDetails"), details}});
                contents_.push_back(std::move(model));
            }
        }
        emit changed();
        // The old contents go once the views moved to the new ones.
        for (auto& m : kept) m.release()->deleteLater();
    });
}

void SharedListPreviewViewModel::toggle(int index) {
    // The range is tested before have_ is indexed. While an add runs the selection stays as it is.
    if (!canPick() || index < 0 || index >= totalCount() || have_[static_cast<std::size_t>(index)] || busy_) return;
    // QSet::remove returns false when the position was not in the set, and then it is inserted, so
    // one call flips the state.
    if (!selection_.remove(index)) selection_.insert(index);
    guarded(log_, QStringLiteral("A selection click"), [] { hapticsPod().selectionClick(); });
    rebuild();
}

// Selects the visible pickable words, or clears them when all are selected. With 1 and 3 pickable
// and 1 selected, the first call gives 1 and 3, the second none. Picks hidden by the search or
// filter are left alone.
void SharedListPreviewViewModel::selectAll() {
    const auto pickable = visiblePickable();
    if (pickable.empty()) return;
    guarded(log_, QStringLiteral("A selection click"), [] { hapticsPod().selectionClick(); });
    // Read once before the loop, because the loop changes the selection this answer depends on.
    const bool all = allVisibleSelected();
    for (int i : pickable) {
        if (all) selection_.remove(i);
        else selection_.insert(i);
    }
    rebuild();
}

// Takes the whole selection, including picks the present search hides. The set has no order of its
// own, so the positions are sorted to hand the words over in the list's order.
void SharedListPreviewViewModel::add() {
    if (busy_ || selection_.isEmpty() || !list_) return;
    std::vector<int> indexes(selection_.begin(), selection_.end());
    std::sort(indexes.begin(), indexes.end());
    auto running = runAdd(std::move(indexes));
    Q_UNUSED(running);
}

// Expects positions that are valid for the current list_. busy_ is raised before the first wait,
// which keeps a second tap from starting another add.
QCoro::Task<void> SharedListPreviewViewModel::runAdd(std::vector<int> indexes) {
    std::shared_ptr<bool> alive = alive_;
    busy_ = true;
    rebuild();
    // A copy, since a change of course can reset list_ while the add is waiting.
    const SharedList list = *list_;
    std::vector<SharedListWord> words;
    for (int i : indexes) words.push_back(list.words[static_cast<std::size_t>(i)]);
    std::optional<int> added;
    try {
        auto adding = sharedListAdderProvider().add(list, std::move(words));
        added = co_await std::move(adding);
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Adding shared words failed"), e);
    }
    // Told before the alive check, so the user learns the outcome even after closing the sheet. An
    // added count of 0 is still a success; only an exception leaves the value unset.
    guarded(DevLogger(QStringLiteral("shared-list")), QStringLiteral("Telling the outcome of an add"), [&] {
        auto& i18n = i18nServicePod();
        if (added) {
            hapticsPod().lightImpact();
            const QString text = i18n.translatePlural(QStringLiteral("explore_pages.collection.feedback.successfullyAdded"),
                                                      *added, {QString::number(*added)});
            toastPresenterPod().showSuccessToast(text);
        } else {
            toastPresenterPod().showErrorToast(i18n.translate(QStringLiteral("shared_list.preview.error")));
        }
    });
    // From here on members are written, which is allowed only while the view model exists.
    if (!*alive) co_return;
    busy_ = false;
    if (added) emit closeRequested();
    rebuild();
}

void SharedListPreviewViewModel::retry() { reload(); }

// Reading the new answer is left to the subscription made in watch(), which calls readLoad().
void SharedListPreviewViewModel::reload() {
    guarded(log_, QStringLiteral("Loading the shared list again"), [&] { sharedListPreviewProvider.invalidate(code_); });
}

void SharedListPreviewViewModel::openMoreActions() {
    if (!list_ || list_->isOwn) return;
    auto running = runMoreActions();
    Q_UNUSED(running);
}

// Reads list_ without a test of its own and relies on openMoreActions() having checked it.
QCoro::Task<void> SharedListPreviewViewModel::runMoreActions() {
    std::shared_ptr<bool> alive = alive_;
    // Both codes are copied before the wait, as the list or the whole view model may be gone when
    // the user chooses.
    const QString code = list_->code;
    const QString previewCode = code_;
    QVariant chosen;
    try {
        auto opening = openDeckMoreActionsSheet();
        chosen = co_await std::move(opening);
    } catch (const std::exception& e) {
        DevLogger(QStringLiteral("shared-list")).error(QStringLiteral("Opening the more actions failed"), e);
        co_return;
    }
    // The report belongs to the preview: nothing opens once the preview has closed.
    if (!*alive || chosen.toString() != QLatin1String("report")) co_return;
    guarded(log_, QStringLiteral("Opening the report sheet"), [&] { openReportDeckSheet(code, previewCode); });
}

void SharedListPreviewViewModel::openSort() {
    guarded(log_, QStringLiteral("Opening the sort sheet"), [&] { openDeckSortSheet(this); });
}

// Opens details only for a word the user lacks, in the current course, with a sense id and from a
// list with another translation language.
void SharedListPreviewViewModel::openDetails(int index) {
    if (!list_ || index < 0 || index >= totalCount()) return;
    const SharedListWord& w = list_->words[static_cast<std::size_t>(index)];
    if (have_[static_cast<std::size_t>(index)] || !sameLearningLanguage() || !w.senseId || sameTranslationLanguage()) return;
    guarded(log_, QStringLiteral("Opening sense details"), [&] {
        const LanguagePair pair = currentLanguagePairProvider().value();
        ExploreCollectionWordViewData word;
        word.senseId = *w.senseId;
        word.text = w.text;
        word.translation = SharedListRules::readerTranslation(w, list_->translationLanguageCode,
                                                              SharedListRules::readerTranslationCode(pair));
        word.definition = w.definition;
        // The callback holds its own copy of the list and no pointer to this object, so a word
        // added after the preview has closed is still filed.
        const SharedList list = *list_;
        ExploreSenseDetailsSheet::openModal(word, pair, *w.senseId, [list](const WordIsar& term) {
            auto filing = fileAddedFromDetails(list, term);
            Q_UNUSED(filing);
        });
    });
}

// Takes the list and the term by value, because the coroutine outlives the callback that starts
// it.
QCoro::Task<void> SharedListPreviewViewModel::fileAddedFromDetails(SharedList list, WordIsar term) {
    try {
        auto filing = SharedListAdder::fileTerms(list, {term});
        co_await std::move(filing);
        // Reached only after the filing succeeded, so a failed one sends no event; the user's own
        // list sends none either.
        if (!list.isOwn) {
            auto recording = sharedListsApiPod().recordEvent(list.code, QStringLiteral("added"));
            Q_UNUSED(recording);
        }
    } catch (const std::exception& e) {
        DevLogger(QStringLiteral("shared-list")).error(QStringLiteral("Filing a word added from details failed"), e);
        guarded(DevLogger(QStringLiteral("shared-list")), QStringLiteral("Telling a failed filing"), [] {
            toastPresenterPod().showErrorToast(i18nServicePod().translate(QStringLiteral("common.errors.unknown")));
        });
    }
}

// Switches to the first of the user's pairs that learns the list's language. With no such pair it
// opens the language selection instead.
void SharedListPreviewViewModel::otherCourseAction() {
    if (!list_) return;
    guarded(log_, QStringLiteral("Changing to the list's course"), [&] {
        for (const auto& pair : profileServicePod().languagePairs())
            if (isSameLanguage(pair.originLanguage.languageCode, list_->learningLanguageCode)) {
                auto setting = profileServicePod().setCurrentLanguagePair(pair);
                Q_UNUSED(setting);
                return;
            }
        LanguageSelectionModal::openModal(QStringLiteral("home_page.pageTitle"), 0);
    });
}

}  // namespace tavirol
