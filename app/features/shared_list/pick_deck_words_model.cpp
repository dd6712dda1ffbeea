/*
 * Keeps a word selection for a deck and turns it into a hand-over of terms. The constructor starts
 * the word-list view in picking mode with nothing selected; when the route's value arrives,
 * picking starts again with the deck's ids. The counts and the button label are worked out from
 * the view's selection at each read, and the view's selectionChanged is passed on as changed so
 * that bindings read them again.
 */
#include "features/shared_list/pick_deck_words_model.h"

#include "core/navigation/app_navigation.h"
#include "services/i18n/i18n_service.h"
#include "services/logger/logger_service.h"
#include "shared/helpers/guarded.h"
#include "shared/services/words_service.h"

namespace tavirol {

namespace {
const DevLogger& pickerLog() {
    static const DevLogger log(QStringLiteral("pick_deck_words"));
    return log;
}
}  // namespace

PickDeckWordsModel::PickDeckWordsModel(QObject* parent) : QObject(parent) {
    followInterfaceLanguage(this, [this] { emit changed(); });
    guarded(pickerLog(), QStringLiteral("Opening the word picker"), [this] {
        scope_ = makeDeckWordsScope(std::nullopt, std::nullopt);
        view_ = new WordListViewModel(this);
        view_->setScope(scope_);
        view_->startPicking({});
        connect(view_, &WordListViewModel::selectionChanged, this, &PickDeckWordsModel::changed);
    });
}

void PickDeckWordsModel::setRouteExtra(const QVariant& extra) {
    if (extra.canConvert<PickDeckWordsArgs>()) setArgs(extra.value<PickDeckWordsArgs>());
}

void PickDeckWordsModel::setArgs(PickDeckWordsArgs args) {
    args_ = std::move(args);
    // The ids come out of a hash set, so their order here means nothing.
    if (view_) view_->startPicking(std::vector<std::int64_t>(args_->inDeck.begin(), args_->inDeck.end()));
    emit changed();
}

QSet<std::int64_t> PickDeckWordsModel::selectedIds() const {
    QSet<std::int64_t> out;
    if (view_)
        for (auto id : view_->selectedIds()) out.insert(id);
    return out;
}

QSet<std::int64_t> PickDeckWordsModel::shownIds() const {
    QSet<std::int64_t> out;
    for (const auto& t : wordsServicePod().currentDeck())
        if (t) out.insert(t->id);
    return out;
}

// For a deck of {1, 2} and a selection of {2, 3, 4} this gives 2. Before the arguments arrive, the
// whole selection counts as added.
int PickDeckWordsModel::addedCount() const {
    const QSet<std::int64_t> inDeck = args_ ? args_->inDeck : QSet<std::int64_t>{};
    int n = 0;
    for (auto id : selectedIds()) n += !inDeck.contains(id);
    return n;
}

int PickDeckWordsModel::removedCount() const {
    if (!args_) return 0;
    const QSet<std::int64_t> selected = selectedIds();
    const QSet<std::int64_t> shown = shownIds();
    int n = 0;
    // A deck term outside the current course cannot be unselected here, so it must not count as
    // removed: deck {1, 2, 9}, shown {1, 2, 3}, selected {2, 3} gives 1, for term 1.
    for (auto id : args_->inDeck) n += shown.contains(id) && !selected.contains(id);
    return n;
}

QString PickDeckWordsModel::addingTo() const {
    return guarded(pickerLog(), QStringLiteral("Translating the heading"), [this] {
        return i18nServicePod().translate(QStringLiteral("shared_list.pick.adding_to"), {args_ ? args_->deckName : QString()});
    }, QString());
}

QString PickDeckWordsModel::buttonLabel() const {
    return guarded(pickerLog(), QStringLiteral("Translating the button"), [this] {
        const int added = addedCount();
        // With removals alone the label would offer to add zero words, so it says save instead.
        if (added == 0 && removedCount() > 0) return i18nServicePod().translate(QStringLiteral("common.actions.save"));
        return i18nServicePod().translatePlural(QStringLiteral("explore_pages.collection.actions.addSelected"), added,
                                                {QString::number(added)});
    }, QString());
}

void PickDeckWordsModel::toggle(double termId) {
    if (!view_) return;
    view_->toggleTerm(termId);
}

void PickDeckWordsModel::done() {
    guarded(pickerLog(), QStringLiteral("Handing over the picked words"), [this] {
        const QSet<std::int64_t> selected = selectedIds();
        std::vector<WordIsar> picked;
        // Walking the course's words instead of the selected ids keeps the user's order.
        for (const auto& t : wordsServicePod().currentDeck())
            if (t && selected.contains(t->id)) picked.push_back(*t);
        const QSet<std::int64_t> shown = shownIds();
        // The callback and its data are held in locals before the page is popped, so calling it
        // afterwards needs nothing from this model.
        const auto onDone = args_ ? args_->onDone : nullptr;
        appNavigationPod().pop();
        if (onDone) onDone(std::move(picked), shown);
    });
}

void PickDeckWordsModel::close() {
    guarded(pickerLog(), QStringLiteral("Closing the word picker"), [] { appNavigationPod().pop(); });
}

}  // namespace tavirol
