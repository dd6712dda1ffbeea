/*
 * Feeds the list of all public decks and the sheet of a single deck. The list model follows the
 * browsing service of the current language pair and moves to another one when the pair or the
 * service changes. Opening a deck creates a view model, starts its loads and shows the sheet, and
 * the view model is deleted after the sheet's task ends. In the sheet the user marks terms by
 * index, and adding them saves the words first and then puts the saved ones in a word list tied to
 * the deck. Much of this runs in coroutines that may outlive the object that started them.
 */
#include "features/public_deck/public_deck_view_model.h"

#include <QPointer>

#include "core/navigation/app_navigation.h"
#include "core/navigation/route_name.h"
#include "features/public_deck/public_deck_link.h"
#include "services/firebase/analytics_service.h"
#include "shared/components/toast_service.h"
#include "shared/helpers/guarded.h"
#include "shared/models/feature_reveal.h"
#include "shared/services/feature_reveal_service.h"
#include "services/i18n/i18n_service.h"
#include "shared/services/profile_service.h"
#include "shared/services/word_lists_service.h"
#include "shared/services/words_service.h"

namespace tavirol {

namespace {
// QPointer turns null by itself when the view model is destroyed, so nothing has to clear this
// entry when a sheet closes.
QPointer<PublicDeckViewModel>& openViewModel() {
    static QPointer<PublicDeckViewModel> model;
    return model;
}
}  // namespace

// The owner's id stays out of the map; the screen only learns whether there is one. The counts are
// cast so that the variants hold plain int.
QVariantMap publicDeckItem(const PublicDeckAllInfoModel& deck) {
    return {{QStringLiteral("id"), deck.id},
            {QStringLiteral("name"), deck.name},
            {QStringLiteral("description"), deck.description},
            {QStringLiteral("termsCount"), static_cast<int>(deck.termsCount)},
            {QStringLiteral("downloadsCount"), static_cast<int>(deck.downloadsCount)},
            {QStringLiteral("isPublic"), deck.isPublic},
            {QStringLiteral("ownerName"), deck.ownerName},
            {QStringLiteral("ownerImage"), deck.ownerImage},
            {QStringLiteral("ownerKnown"), deck.ownerId.has_value()},
            {QStringLiteral("isUserOwnDeck"), deck.isUserOwnDeck}};
}

// ---- the list of all decks ----

PublicDeckSectionModel::PublicDeckSectionModel(QObject* parent) : QObject(parent) {
    guarded(log_, QStringLiteral("Following the public decks"), [this] {
        follow();
        connect(&currentLanguagePairProvider(), &CurrentLanguagePair::changed, this, [this] {
            guarded(log_, QStringLiteral("Following the public decks of a new pair"), [this] { follow(); });
        });
    });
}

void PublicDeckSectionModel::follow() {
    // Without this the previous service would go on triggering changed() for as long as something
    // keeps it alive.
    QObject::disconnect(connection_);
    const PublicDeckPairKey pair = PublicDeckPairKey::current();
    service_ = publicDecksServiceProvider(pair);
    connection_ = connect(service_.get(), &PublicDecksService::stateChanged, this, &PublicDeckSectionModel::changed);
    // A refreshed service (a pull to refresh, another profile) replaces this one.
    serviceSubscription_ = publicDecksServiceProvider.listen(pair, [self = QPointer(this)] {
        // follow() replaces the very subscription whose callback is running here, so it is queued
        // until the callback has returned. The model may go away before the queued call runs,
        // hence the second check of self.
        if (self)
            QMetaObject::invokeMethod(self.data(), [self] {
                if (self) self->follow();
            }, Qt::QueuedConnection);
    });
    emit changed();
}

QString PublicDeckSectionModel::status() const {
    // Before the first successful follow() there is no service, and that is shown as an error, not
    // as loading.
    if (!service_) return QStringLiteral("error");
    switch (service_->state().decks) {
    case PublicDecksState::Decks::loading: return QStringLiteral("loading");
    case PublicDecksState::Decks::error: return QStringLiteral("error");
    case PublicDecksState::Decks::data: return QStringLiteral("data");
    }
    return {};
}

QVariantList PublicDeckSectionModel::decks() const {
    QVariantList out;
    if (service_)
        for (const auto& d : service_->state().list) out << publicDeckItem(d);
    return out;
}

bool PublicDeckSectionModel::hasMoreDecks() const { return service_ && service_->state().hasMoreDecks; }
bool PublicDeckSectionModel::showClear() const { return service_ && !service_->searchText().isEmpty(); }

void PublicDeckSectionModel::search(const QString& text) {
    guarded(log_, QStringLiteral("Searching decks"), [&] {
        if (service_) service_->search(text);
        // Emitted here too, so that showClear is read again for the new text without waiting for
        // the service to report new decks.
        emit changed();
    });
}

void PublicDeckSectionModel::resetSearch() {
    guarded(log_, QStringLiteral("Clearing the deck search"), [&] {
        if (service_) service_->resetSearch();
        emit changed();
    });
}

void PublicDeckSectionModel::loadMore() {
    if (!service_) return;
    // The service is a parameter and not a capture: parameters are kept in the coroutine's frame,
    // while captures would die with this temporary lambda. The shared pointer keeps the service
    // alive until the page has loaded, even if follow() switches to another one meanwhile.
    [](std::shared_ptr<PublicDecksService> service) -> QCoro::Task<void> {
        auto loading = service->loadMoreDecks();
        co_await std::move(loading);
    }(service_);
}

void PublicDeckSectionModel::openDeck(int index) {
    if (!service_ || index < 0 || index >= static_cast<int>(service_->state().list.size())) return;
    // A copy, because the service may replace its list while the deck is being opened.
    const PublicDeckAllInfoModel deck = service_->state().list[static_cast<std::size_t>(index)];
    [](PublicDeckAllInfoModel deck) -> QCoro::Task<void> {
        static DevLogger log(QStringLiteral("public_deck_section"));
        try {
            // QCoro tasks start running when they are called, so the opening is already under way
            // while the feature is revealed. Awaiting the opening first would hold the reveal back
            // until the sheet's task ends.
            auto opening = openPublicDeckView(std::move(deck));
            auto revealing = featureRevealServicePod().revealFeature(FeatureRevealCode::publicDeckToView);
            co_await std::move(revealing);
            co_await std::move(opening);
        } catch (const std::exception& e) {
            log.error(QStringLiteral("Opening a deck failed"), LogError(e));
        }
    }(deck);
}

// ---- one deck ----

PublicDeckViewModel::PublicDeckViewModel(QObject* parent) : QObject(parent) {}

PublicDeckViewModel::PublicDeckViewModel(PublicDeckAllInfoModel deck, bool hideInteractivity, QObject* parent)
    : QObject(parent), deck_(std::move(deck)), hideInteractivity_(hideInteractivity) {}

// Starts up to three independent loads and waits for none. A QCoro coroutine goes on after its
// Task object is destroyed, so these local variables may go out of scope at once. With the
// interactivity hidden no word list is looked up, and the go-to-list state keeps its initial
// value.
void PublicDeckViewModel::start(bool recordVisit) {
    if (recordVisit) auto visiting = visitPublicDeckProvider({deck_.id, QStringLiteral("explore")});
    auto terms = loadTerms();
    if (!hideInteractivity_) auto list = loadWordList();
}

QCoro::Task<void> PublicDeckViewModel::loadTerms() {
    QPointer<PublicDeckViewModel> self(this);
    try {
        auto loading = getPublicDeckTerms(deck_.id);
        // The result goes into a local first, because the view model may be gone after the wait;
        // self has to be checked before any member is touched, in the catch as well.
        PublicDeckTermList terms = co_await std::move(loading);
        if (!self) co_return;
        terms_ = std::move(terms);
        termsStatus_ = QStringLiteral("data");
    } catch (const std::exception&) {
        // Not logged here, since getPublicDeckTerms has already done so.
        if (!self) co_return;
        termsStatus_ = QStringLiteral("error");
    }
    emit changed();
}

QCoro::Task<void> PublicDeckViewModel::loadWordList() {
    QPointer<PublicDeckViewModel> self(this);
    try {
        // The terms copied from a deck go to a list of source publicDeck with the deck's id.
        auto loading = wordListsServicePod().getWordListBySourceId(deck_.id, WordListSource::publicDeck);
        const std::optional<WordList> list = co_await std::move(loading);
        if (!self) co_return;
        // A found list gives its id and "enabled", no list gives "disabled", and a failed lookup
        // gives "hidden".
        wordListId_ = list ? std::optional<std::int64_t>(list->id) : std::nullopt;
        goToListState_ = list ? QStringLiteral("enabled") : QStringLiteral("disabled");
    } catch (const std::exception& e) {
        if (!self) co_return;
        log_.error(QStringLiteral("Failed to read the deck's word list"), LogError(e));
        goToListState_ = QStringLiteral("hidden");
    }
    emit changed();
}

bool PublicDeckViewModel::alreadyHave(const PublicDeckTermModel& term) const {
    // A term with a blank side never counts as already there. A check that fails gives false as
    // well, so such a term stays open to choice.
    if (term.text.trimmed().isEmpty() || term.translation.trimmed().isEmpty()) return false;
    return guarded(
        log_, QStringLiteral("Checking a deck term"),
        [&] { return wordsServicePod().isTermAlreadyInDeck(std::nullopt, term.text, term.translation); }, false);
}

QVariantList PublicDeckViewModel::terms() const {
    QVariantList out;
    for (std::size_t i = 0; i < terms_.size(); ++i) {
        const auto& t = terms_[i];
        // "have" wins over "chosen", which wins over "add". With three terms, the first already
        // saved and chosen_ holding 2, the marks are "have", "add", "chosen". The check against
        // the saved words is repeated for each term on every read of this list.
        QString mark = QStringLiteral("add");
        if (alreadyHave(t)) mark = QStringLiteral("have");
        else if (std::find(chosen_.begin(), chosen_.end(), static_cast<int>(i)) != chosen_.end()) mark = QStringLiteral("chosen");
        out << QVariantMap{{QStringLiteral("text"), t.text},           {QStringLiteral("translation"), t.translation},
                           {QStringLiteral("example"), t.example},     {QStringLiteral("english"), t.english},
                           {QStringLiteral("mark"), mark}};
    }
    return out;
}

// Keeps chosen_ free of duplicates and of indexes outside terms_, which addChosenAsync relies on
// when it indexes without a check. The order of choosing is kept: toggling 3, 1 and 3 again gives
// {3}, {3, 1}, {1}.
void PublicDeckViewModel::toggle(int index) {
    if (hideInteractivity_ || index < 0 || index >= static_cast<int>(terms_.size())) return;
    if (alreadyHave(terms_[static_cast<std::size_t>(index)])) return;
    const auto it = std::find(chosen_.begin(), chosen_.end(), index);
    if (it != chosen_.end()) chosen_.erase(it);
    else chosen_.push_back(index);
    emit changed();
}

void PublicDeckViewModel::addChosen() {
    // The pointer is not used after the await, since the view model may have been deleted by then.
    [](PublicDeckViewModel* self) -> QCoro::Task<void> {
        auto adding = self->addChosenAsync();
        co_await std::move(adding);
    }(this);
}

QCoro::Task<bool> PublicDeckViewModel::addChosenAsync() {
    // adding_ keeps a second press from saving the same terms again while the first save is
    // running.
    if (chosen_.empty() || adding_) co_return false;
    QPointer<PublicDeckViewModel> self(this);
    adding_ = true;
    emit changed();
    int saved = 0;
    bool failed = false;
    try {
        const LanguagePair pair = currentLanguagePairProvider().value();
        std::vector<TermSaveItem> items;
        for (const int i : chosen_) {
            const auto& t = terms_[static_cast<std::size_t>(i)];
            TermInformation::Details details;
            details.example = t.example;
            // A blank equivalent is left unset instead of being stored as blank text.
            if (!t.english.trimmed().isEmpty()) details.englishEquivalent = t.english;
            items.push_back(TermSaveItem{TermInformation::create(pair.originLanguage.languageCode, t.text, t.translation,
                                                                 pair.translationLanguage.languageCode, std::move(details)),
                                         std::nullopt, std::nullopt});
        }
        auto saving = wordsServicePod().saveWordsWithInformation(WordIsarSource::publicDeck, std::move(items));
        const std::vector<WordRef> savedTerms = co_await std::move(saving);
        // An empty answer is treated as a failure, so the user does not get a success message for
        // nothing.
        if (savedTerms.empty()) throw AppError(QStringLiteral("No deck term was saved"));
        std::vector<WordIsar> terms;
        // Null entries are skipped and not counted: three results with one null put two terms in
        // the list, and the message says 2.
        for (const auto& t : savedTerms)
            if (t) terms.push_back(*t);
        saved = static_cast<int>(terms.size());
        auto listing = wordListsServicePod().addTermsToWordListByName(std::move(terms), deck_.name,
                                                                      WordListSource::publicDeck, deck_.id);
        co_await std::move(listing);
    } catch (const std::exception& e) {
        failed = true;
        log_.error(QStringLiteral("Failed to add the deck's terms"), LogError(e));
    }
    // With the view model gone there is no screen left to inform, so the result is returned
    // without a toast or a signal.
    if (!self) co_return !failed;
    // Reset before the outcome is looked at, because a retry after a failure has to get past the
    // check at the top.
    adding_ = false;
    if (failed) {
        // The sheet stays open with the choice, so the user may try again.
        toastServicePod().showTranslatedErrorToast(QStringLiteral("common.errors.unknown"));
        emit changed();
        co_return false;
    }
    // Cleared only on success; the terms just added would otherwise remain chosen.
    chosen_.clear();
    emit changed();
    toastServicePod().showSuccessToast(i18nServicePod().translatePlural(
        QStringLiteral("explore_pages.collection.feedback.successfullyAdded"), saved, {QString::number(saved)}));
    emit closeRequested();
    co_return true;
}

void PublicDeckViewModel::goToList() {
    // The id is set only when loadWordList found a list, so in the other states this does nothing.
    if (!wordListId_) return;
    guarded(log_, QStringLiteral("Going to the deck's list"), [&] {
        appNavigationPod().goNamed(QStringLiteral("wordList"), {{QStringLiteral("wordListId"), QString::number(*wordListId_)}});
    });
}

void PublicDeckViewModel::edit() {
    if (!deck_.isUserOwnDeck) return;
    guarded(log_, QStringLiteral("Opening the deck editor"), [&] {
        appNavigationPod().pushNamed(QStringLiteral("newPublicDeck"), {{QStringLiteral("deckId"), deck_.id}});
    });
}

void PublicDeckViewModel::share() {
    // Takes a copy of the id and nothing else of the view model, so the sharing can outlast the
    // sheet.
    [](QString id) -> QCoro::Task<void> {
        static DevLogger log(QStringLiteral("public_deck_view"));
        try {
            auto sharing = sharePublicDeck(id);
            co_await std::move(sharing);
        } catch (const std::exception& e) {
            log.error(QStringLiteral("Sharing a deck failed"), LogError(e));
        }
    }(deck_.id);
}

QCoro::Task<void> openPublicDeckView(PublicDeckAllInfoModel deck, bool hideInteractivity, PublicDeckViewNotes notes,
                                     bool visitRecorded) {
    // A failure to log the selection is dropped without a trace; the deck opens all the same.
    try {
        auto logging = analyticsServicePod().logSelectContent(QStringLiteral("public_deck"), deck.name);
        co_await std::move(logging);
    } catch (const std::exception&) {
    }
    auto* model = new PublicDeckViewModel(std::move(deck), hideInteractivity);
    model->setNotes(std::move(notes));
    // Registered before the loads and the sheet start, so code that runs while the sheet is being
    // built can already find the view model. Opening another deck replaces the entry.
    openViewModel() = model;
    // A caller that has recorded the visit itself passes true, which keeps the same visit from
    // being sent twice.
    model->start(!visitRecorded);
    FlexibleSheetOptions options;
    options.anchors = {0.0, 0.9};
    // The initial, least and greatest heights are equal, so they leave the sheet no range to be
    // resized in.
    options.initHeight = 0.9;
    options.minHeight = 0.9;
    options.maxHeight = 0.9;
    options.footer = QUrl(QStringLiteral("qrc:/Tavirol/features/public_deck/PublicDeckViewFooter.qml"));
    PageScreen screen{QUrl(QStringLiteral("qrc:/Tavirol/features/public_deck/PublicDeckViewModal.qml")),
                      {{QStringLiteral("model"), QVariant::fromValue(static_cast<QObject*>(model))}}};
    auto opening = appNavigationPod().openFlexibleBottomSheet(std::move(screen), ModalRouteName::publicDeckView, options);
    co_await std::move(opening);
    // The view model has no parent, so this call is what ends its life. The deletion waits for the
    // event loop, and until then openPublicDeckViewModel() still returns it.
    model->deleteLater();
}

PublicDeckViewModel* openPublicDeckViewModel() { return openViewModel(); }

// 0 stands for no open deck, so callers need not check for a view model first.
int openPublicDeckViewSheetKey() { return openViewModel() ? openViewModel()->sheetKey() : 0; }

}  // namespace tavirol
