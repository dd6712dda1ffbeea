/*
 * Keeps the state of a three-step wizard, steps 0 to 2, that makes a deck or edits an existing
 * one. The chosen words live in words_, and changed() both notifies QML and pushes them as draft
 * words into the view's scope. A start from a list fills the fields and sets saved_, which decides
 * whether finishing creates a list or updates that one. Finishing saves the list first and shares
 * it second, then hands both on with finished(). Words that leave the user's current deck leave
 * the wizard too.
 */
#include "features/shared_list/new_deck_model.h"

#include "core/navigation/app_navigation.h"
#include "features/shared_list/deck_ready.h"
#include "features/term_addition/term_addition_screen_model.h"
#include "services/i18n/i18n_service.h"
#include "services/logger/logger_service.h"
#include "shared/helpers/guarded.h"
#include "shared/services/words_service.h"
#include "api/profile/profile_providers.h"

namespace tavirol {

namespace {
const DevLogger& wizardLog() {
    static const DevLogger log(QStringLiteral("new_deck"));
    return log;
}
}  // namespace

// The deck page passes a list id and no draft, the wizard a draft and no id.
std::shared_ptr<WordListScope> makeDeckWordsScope(std::optional<std::int64_t> listId,
                                                  std::optional<std::vector<WordRef>> draft) {
    return std::make_shared<WordListScope>(listId, std::move(draft));
}

WordListExtraAction deckRemoveAction(std::function<QCoro::Task<void>(std::vector<WordRef>)> remove) {
    WordListExtraAction action;
    action.label = QStringLiteral("shared_list.word.remove");
    // Translated on each call, because the plural form depends on the number of selected words;
    // the plain label above is stored as a translation key.
    action.selectionLabel = [](std::int64_t count) {
        return i18nServicePod().translatePlural(QStringLiteral("shared_list.word.remove_selected"), double(count),
                                                {QString::number(count)});
    };
    action.iconPath = QStringLiteral("cross24");
    action.onApply = std::move(remove);
    return action;
}

NewDeckModel::NewDeckModel(QObject* parent) : QObject(parent) {
    followInterfaceLanguage(this, [this] { emit changed(); });
    guarded(wizardLog(), QStringLiteral("Opening the deck wizard"), [this] {
        // An empty draft, not a missing one: the wizard's words aren't a stored list yet, and
        // showWordsNow() replaces the draft after each change.
        scope_ = makeDeckWordsScope(std::nullopt, std::vector<WordRef>{});
        QPointer<NewDeckModel> self(this);
        const auto extraActions = std::make_shared<const WordListExtraActions>(deckRemoveAction([self](std::vector<WordRef> terms) -> QCoro::Task<void> {
            std::vector<WordIsar> gone;
            for (const auto& t : terms)
                if (t) gone.push_back(*t);
            // Removing only edits words_ in memory, so the task has nothing to wait for; the
            // stored list changes when the wizard finishes.
            if (self) self->remove(gone);
            co_return;
        }));
        wordsView_ = new WordListViewModel(this);
        wordsView_->setScope(scope_);
        wordsView_->setExtraActions(extraActions);
        // The starting set for followDeck(). Without it, a word deleted before the first
        // notification would not be seen as gone.
        for (const auto& t : wordsServicePod().currentDeck())
            if (t) deckIds_.insert(t->id);
        connect(wordsServicePod.get().get(), &WordsService::changed, this, [this] { followDeck(); });
        ownerName_ = deckOwnerName();
        connect(profileUsernameProvider.get().get(), &ProfileUsername::changed, this, [this] {
            guarded(wizardLog(), QStringLiteral("Reading the user name"), [this] { setOwnerName(deckOwnerName()); });
        });
    });
    // Ties the tiles to the state: a method that alters words_ only has to emit changed() for the
    // view to follow.
    connect(this, &NewDeckModel::changed, this, [this] { showWords(); });
}

void NewDeckModel::showWords() {
    // scope_ is null if the guarded part of the constructor failed before making it.
    if (!scope_) return;
    guarded(wizardLog(), QStringLiteral("Showing the chosen words"), [this] { showWordsNow(); });
}

void NewDeckModel::showWordsNow() {
    std::vector<WordRef> refs;
    refs.reserve(words_.size());
    // The deck's own term objects where it has them, so that the tiles show their details.
    QHash<std::int64_t, WordRef> byId;
    for (const auto& t : wordsServicePod().currentDeck())
        if (t) byId.insert(t->id, t);
    for (const auto& w : words_) {
        const auto it = byId.constFind(w.id);
        // Words the current deck doesn't hold get a new object made from the wizard's copy, so the
        // draft keeps the length and order of words_.
        refs.push_back(it != byId.cend() ? *it : std::make_shared<WordIsar>(w));
    }
    scope_->derived().setDraftWords(std::move(refs));
}

// Compares the current deck with the ids seen last time. With 1, 2, 3 before and 1, 3, 4 now, only
// 2 is gone and is dropped from words_; 4 is not added. A chosen word that was never in the
// current deck stays, because it can't be among the gone ids.
void NewDeckModel::followDeck() {
    guarded(wizardLog(), QStringLiteral("Following the deck"), [this] {
        QSet<std::int64_t> now;
        for (const auto& t : wordsServicePod().currentDeck())
            if (t) now.insert(t->id);
        const QSet<std::int64_t> gone = deckIds_ - now;
        // Stored before the early return, so that newly added ids are known when they disappear
        // later.
        deckIds_ = now;
        if (gone.isEmpty()) return;
        const auto before = words_.size();
        std::erase_if(words_, [&](const WordIsar& t) { return gone.contains(t.id); });
        // Other deck changes emit nothing, which spares rebuilding the tiles.
        if (words_.size() != before) emit changed();
    });
}

void NewDeckModel::setRouteExtra(const QVariant& extra) {
    // Only the first extra counts; later ones are ignored so that they can't overwrite what the
    // user has entered.
    if (routeExtra_.isValid() || starting_) return;
    // An invalid extra is kept as true, so that it too marks the route as received. An extra that
    // holds no DeckStart leaves the wizard blank.
    routeExtra_ = extra.isValid() ? extra : QVariant(true);
    std::optional<DeckStart> from;
    if (extra.canConvert<DeckStart>()) from = extra.value<DeckStart>();
    auto starting = startFromRoute(std::move(from));
    Q_UNUSED(starting);
}

QCoro::Task<void> NewDeckModel::startFromRoute(std::optional<DeckStart> from) {
    QPointer<NewDeckModel> self(this);
    if (!from) co_return;
    starting_ = true;
    emit changed();
    try {
        auto running = start(std::move(from));
        co_await std::move(running);
    } catch (const std::exception& e) {
        // start() writes its results after its last wait, so a list or share that can't be read
        // leaves the fields as they were and the wizard still opens.
        wizardLog().error(QStringLiteral("Failed to open the deck's list"), LogError(e));
    }
    if (!self) co_return;
    starting_ = false;
    emit changed();
}

// step_ counts from 0 but is shown from 1. At step_ 2 with the name "Food" and three words, the
// label is the text for step 3, then " · Food", then " · 3 words"; at step_ 0 it is the step text
// alone.
QString NewDeckModel::stepLabel() const {
    return guarded(wizardLog(), QStringLiteral("Translating the step"), [this] {
        QString label = i18nServicePod().translate(QStringLiteral("shared_list.steps.step"), {QString::number(step_ + 1)});
        const QString sep = QStringLiteral(" · ");
        if (step_ >= 1) label += sep + name_.trimmed();
        if (step_ == 2)
            label += sep + i18nServicePod().translatePlural(QStringLiteral("models.words.displayName"), double(words_.size()),
                                                            {QString::number(words_.size())});
        return label;
    }, QString());
}

QString NewDeckModel::shownAs() const {
    return guarded(wizardLog(), QStringLiteral("Translating the owner line"), [this] {
        // Trimmed first, so a name of nothing but spaces is treated as no name.
        const QString name = ownerName_.trimmed();
        if (name.isEmpty()) return i18nServicePod().translate(QStringLiteral("shared_list.step3.no_name"));
        return i18nServicePod().translate(QStringLiteral("shared_list.step3.shown_as"), {name});
    }, QString());
}

void NewDeckModel::pick() {
    guarded(wizardLog(), QStringLiteral("Opening the word picker"), [this] {
        QSet<std::int64_t> inDeck;
        for (const auto& t : words_) inDeck.insert(t.id);
        QPointer<NewDeckModel> self(this);
        PickDeckWordsArgs args{name_.trimmed(), inDeck, [self](std::vector<WordIsar> picked, QSet<std::int64_t> shown) {
                                   if (self) self->applyPicked(picked, shown);
                               }};
        appNavigationPod().pushNamed(QStringLiteral("pickDeckWords"), {}, QVariant::fromValue(args));
    });
}

void NewDeckModel::addNewWord() {
    guarded(wizardLog(), QStringLiteral("Opening the add-term screen"), [this] {
        QPointer<NewDeckModel> self(this);
        TermSavedCallback saved{[self](const WordRef& term) {
            if (self && term) self->addWords({*term});
        }};
        appNavigationPod().pushNamed(QStringLiteral("termAddition"), {}, QVariant::fromValue(saved));
    });
}

QCoro::Task<void> NewDeckModel::start(std::optional<DeckStart> from) {
    QPointer<NewDeckModel> self(this);
    if (!from) co_return;
    auto reading = DeckCreator::stored(from->list);
    WordList list = co_await std::move(reading);
    std::vector<WordIsar> deck;
    for (const auto& ref : wordsServicePod().currentDeck())
        if (ref) deck.push_back(*ref);
    std::optional<TermListShare> share;
    // Without a sync id there can be no share to find, so the shares aren't loaded.
    if (list.syncId) {
        auto loading = loadMyShares();
        const ShareMap shares = co_await std::move(loading);
        if (const auto it = shares.find(*list.syncId); it != shares.end()) share = it->second;
    }
    // All waiting is over here: the fields below are set together and announced once, and QML
    // never sees a half-filled wizard.
    if (!self) co_return;
    name_ = list.wordListName;
    words_ = withLoadedDetails(deck, list.words);
    // A list that isn't shared leaves the description and visibility at their present values.
    if (share) {
        description_ = share->description;
        visibility_ = share->visibility;
    }
    // From now on saveList() updates this list, and the name checks pass its id along.
    saved_ = std::move(list);
    emit changed();
}

void NewDeckModel::setName(const QString& name) {
    // An unchanged value emits nothing, so a text field bound both ways doesn't set off another
    // round.
    if (name == name_) return;
    name_ = name;
    emit changed();
}

void NewDeckModel::setDescription(const QString& description) {
    if (description == description_) return;
    description_ = description;
    emit changed();
}

void NewDeckModel::setVisibility(const QString& value) {
    const DeckVisibility v = DeckVisibilities::fromValue(value);
    if (v == visibility_) return;
    visibility_ = v;
    emit changed();
}

void NewDeckModel::setOwnerName(const QString& name) {
    if (name == ownerName_) return;
    ownerName_ = name;
    emit changed();
}

// Stays empty until confirmName() or next() has set showNameError_, so a fresh wizard doesn't open
// with an error. After that the name is checked on every read, and the message follows the typing.
QString NewDeckModel::nameError() const {
    if (!showNameError_) return {};
    return guarded(
        wizardLog(), QStringLiteral("Checking the deck name"),
        [this] {
            const auto problem =
                deckCreatorProvider().problemWith(name_, saved_ ? std::optional(saved_->id) : std::nullopt);
            return deckNameErrorText(problem).value_or(QString());
        },
        QString());
}

// A lighter test than next() makes: at step 0 a name that isn't blank is enough here, while next()
// also asks the creator for problems.
bool NewDeckModel::canGoOn() const {
    if (saving_) return false;
    if (step_ == 0) return !name_.trimmed().isEmpty();
    if (step_ == 1) return !words_.empty();
    return true;
}

void NewDeckModel::confirmName() {
    showNameError_ = true;
    emit changed();
}

void NewDeckModel::next() {
    guarded(wizardLog(), QStringLiteral("Going on in the deck wizard"), [this] {
        if (step_ == 0) {
            showNameError_ = true;
            const auto problem =
                deckCreatorProvider().problemWith(name_, saved_ ? std::optional(saved_->id) : std::nullopt);
            if (problem) {
                // Needed although the step stays the same: showNameError_ has just been set, and
                // QML must read nameError again.
                emit changed();
                return;
            }
        }
        if (step_ == 1 && words_.empty()) return;
        if (step_ == 2) {
            // The coroutine runs on after its Task object is gone. The step doesn't advance;
            // finished() leads onwards if all goes well.
            auto finishing = finish();
            return;
        }
        ++step_;
        emit changed();
    });
}

// Going back a step keeps everything entered; from the first step it asks to close.
void NewDeckModel::back() {
    if (step_ == 0) {
        emit closeRequested();
        return;
    }
    --step_;
    emit changed();
}

void NewDeckModel::addWords(std::vector<WordIsar> terms) {
    QSet<std::int64_t> ids;
    for (const auto& t : words_) ids.insert(t.id);
    for (auto& t : terms)
        if (!ids.contains(t.id)) {
            // The set grows along with the list, so repeats within the new terms are skipped too:
            // adding 2, 3, 3 to 1, 2 gives 1, 2, 3. The existing order is kept and new words go to
            // the end.
            ids.insert(t.id);
            words_.push_back(std::move(t));
        }
    emit changed();
}

void NewDeckModel::setWords(std::vector<WordIsar> terms) {
    words_ = std::move(terms);
    emit changed();
}

void NewDeckModel::remove(const std::vector<WordIsar>& terms) {
    QSet<std::int64_t> ids;
    for (const auto& t : terms) ids.insert(t.id);
    // Words are matched by id alone, so a differing copy of a word still removes it, and ids that
    // aren't chosen have no effect.
    std::erase_if(words_, [&](const WordIsar& t) { return ids.contains(t.id); });
    emit changed();
}

void NewDeckModel::applyPicked(const std::vector<WordIsar>& picked, const QSet<std::int64_t>& shownIds) {
    setWords(mergePicked(words_, shownIds, picked));
}

// saved_ is set both when the wizard was opened from a list and when an earlier attempt got as far
// as saving, so either case updates instead of creating.
QCoro::Task<WordList> NewDeckModel::saveList() {
    if (!saved_) {
        auto creating = deckCreatorProvider().create(name_, words_);
        co_return co_await std::move(creating);
    }
    auto updating = deckCreatorProvider().update(*saved_, name_, words_);
    co_return co_await std::move(updating);
}

QCoro::Task<void> NewDeckModel::finish() {
    // A second tap while saving ends here, which keeps one wizard from creating two lists.
    if (saving_) co_return;
    QPointer<NewDeckModel> self(this);
    saving_ = true;
    emit changed();
    std::exception_ptr failure;
    std::optional<DeckReadyArgs> done;
    try {
        auto saving = saveList();
        WordList deck = co_await std::move(saving);
        if (self) saved_ = deck;  // a second attempt updates this list
        auto sharing = shareListControllerProvider().share(deck, ownerName_.trimmed(), visibility_,
                                                           description_.trimmed());
        TermListShare share = co_await std::move(sharing);
        // Filled only when saving and sharing have both succeeded. If either throws, it stays
        // empty, finished() isn't emitted, and the user remains at the last step and can try
        // again.
        done = DeckReadyArgs{std::move(deck), std::move(share)};
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) reportDeckShareFailure(wizardLog(), QStringLiteral("Failed to finish the deck"), failure);
    if (!self) co_return;
    // Cleared before finished() goes out, so whoever handles that signal finds the wizard no
    // longer saving.
    saving_ = false;
    emit changed();
    if (done) emit finished(QVariant::fromValue(*done));
}

}  // namespace tavirol
