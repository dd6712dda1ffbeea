/*
 * Supplies two deck listings: the user's own shared lists, joined from the local database and the
 * map of shares, and pages of public decks from the server. Two provider families load and hold
 * the results; two models listen to them, copy the values into variant rows for the UI and emit
 * changed. The section model follows a single key, that of the user, while the grid model follows
 * all pages of the applied search and strings them together. Invalidating a key is how a change of
 * lists, shares or course leads to a new load.
 */
#include "features/shared_list/shared_decks.h"

#include "api/shared_lists/shared_lists_api.h"
#include "base/session/current_user.h"
#include "core/navigation/app_navigation.h"
#include "features/public_deck/public_deck_providers.h"
#include "features/shared_list/deck_sheets.h"
#include "features/shared_list/shared_list_preview.h"
#include "services/firebase/remote_config.h"
#include "services/i18n/i18n_service.h"
#include "services/logger/logger_service.h"
#include "shared/models/locale_code.h"
#include "services/isar/isar.h"
#include "shared/repositories/word_lists_repository.h"
#include "shared/services/profile_service.h"

#include <QPointer>
#include <algorithm>

namespace tavirol {

namespace {

const DevLogger& sharedDecksLog() {
    static const DevLogger log(QStringLiteral("shared-list"));
    return log;
}

QVariantList sharedDecksTexts(const std::vector<QString>& items) {
    QVariantList out;
    for (const auto& item : items) out.append(item);
    return out;
}

// The uid is taken by value because the coroutine still uses it after its awaits, when a caller's
// reference might be gone. The key of readPublicDecksPage is taken by value as well.
QCoro::Task<std::vector<SharedDeckEntry>> readMySharedDecks(QString uid) {
    auto waiting = awaitFamilyValue(mySharesProvider, uid);
    const ShareMap shares = co_await std::move(waiting);
    // Without shares there is nothing to join, so the database is not opened.
    if (shares.empty()) co_return std::vector<SharedDeckEntry>{};
    const WordListsRepository repository;
    auto opening = repository.database();
    const std::shared_ptr<isar::Isar> db = co_await std::move(opening);
    // Every course's lists of this user; links only for those that have a share.
    std::vector<WordList> lists = db->collection<WordList>().findAll();
    // The query is not limited to one user, so lists of other accounts on this device are dropped
    // before the join.
    std::erase_if(lists, [&](const WordList& l) { return l.userId != uid; });
    std::vector<SharedDeckEntry> entries = sharedDecksOf(lists, shares);
    for (auto& entry : entries) WordListLinks::load(*db, entry.list);
    co_return entries;
}

QCoro::Task<PublicDecksPage> readPublicDecksPage(PublicDecksPageKey key) {
    // While shared decks are switched off, this answers with an empty page and sends no request.
    if (!showSharedDecksProvider()) co_return PublicDecksPage{};
    // The language is read at load time and is not part of the key. A held page therefore keeps
    // its old language until it is invalidated, which is what PublicDecksGridModel::reload does.
    const QString language =
        LocaleCode::canonicalLanguage(currentLanguagePairProvider().value().originLanguage.languageCode);
    try {
        // The offset counts decks, not pages: page 0 starts at 0 and page 2 skips two full pages.
        // Widening to 64 bits comes before the multiplication, so the product cannot overflow an
        // int.
        auto loading = sharedListsApiPod().publicDecks(language, std::int64_t{key.page} * kPublicDecksPageSize, key.search);
        PublicDecksPage page = co_await std::move(loading);
        // A pause of the service ends as an empty page; other exceptions leave the coroutine.
        co_return page;
    } catch (const SharedListsPaused&) {
    }
    co_return PublicDecksPage{};
}

}  // namespace

// Joins on the sync id and keeps the order of the lists. A list without a sync id cannot be
// matched and is skipped, and a share whose list is not among those given yields no entry.
std::vector<SharedDeckEntry> sharedDecksOf(const std::vector<WordList>& lists, const ShareMap& shares) {
    std::vector<SharedDeckEntry> out;
    for (const auto& list : lists) {
        if (!list.syncId) continue;
        if (auto it = shares.find(*list.syncId); it != shares.end()) out.push_back({list, it->second});
    }
    return out;
}

bool ShowSharedDecksProvider::operator()() const {
    if (!remoteConfigPod().isSharedListsEnabled()) return false;
    const auto user = currentUserPod().user();
    if (!user) return false;
    // An anonymous user passes without the words-sync switch; a signed-in user needs it on.
    if (user->isAnonymous) return true;
    return remoteConfigPod().isWordsSyncEnabled();
}

const FuturePodFamily<QString, std::vector<SharedDeckEntry>> mySharedDecksProvider(readMySharedDecks,
                                                                                  FamilyDisposal::autoDispose);
const FuturePodFamily<PublicDecksPageKey, PublicDecksPage> publicDecksPageProvider(readPublicDecksPage,
                                                                                 FamilyDisposal::autoDispose);

namespace SharedDecks {

// Two cards share the width left after 92 units of fixed space. A screen of 412 gives 160; 320
// would give 114 and is raised to 120; 500 would give 204 and is cut to 200.
double cardWidth(double screenWidth) { return std::clamp((screenWidth - 92) / 2, 120.0, 200.0); }

// Ownership is checked first, so the user's own deck says so whatever its owner name. A name of
// nothing but spaces counts as missing and gets the general learner text.
QString publicDeckSubtitle(const PublicDeck& deck) {
    auto& i18n = i18nServicePod();
    if (deck.isOwn) return i18n.translate(QStringLiteral("shared_list.deck.by_you"));
    const QString owner = deck.ownerName.trimmed();
    if (!owner.isEmpty()) return i18n.translate(QStringLiteral("shared_list.deck.by"), {owner});
    return i18n.translate(QStringLiteral("shared_list.deck.by_learner"));
}

// A share count below 1 is not taken as an answer; the words of the local list are counted
// instead.
std::int64_t wordCountOf(const SharedDeckEntry& entry) {
    return entry.share.wordCount >= 1 ? entry.share.wordCount : WordListX::wordsCount(entry.list);
}

}  // namespace SharedDecks

// ---- SharedDecksSectionModel ----------------------------------------------------------------

SharedDecksSectionModel::SharedDecksSectionModel(QObject* parent) : QObject(parent) {
    // The translated subtitle is stored in the rows, so a change of language has to build them
    // again.
    followInterfaceLanguage(this, [this] { read(); });
    connect(&currentUserPod(), &CurrentUser::changed, this, [this] {
        // The user object also changes without the key changing; the subscriptions are then left
        // alone.
        if (mySharesKey() != key_) rewatch();
    });
    // The user's lists changed: the entries are computed again.
    connect(&myOwnListsProvider(), &MyOwnLists::changed, this, [this] { mySharedDecksProvider.invalidate(key_); });
    rewatch();
}

// The key is set first because the callbacks and read use it. Assigning the new subscriptions lets
// go of those for the former key, and the closing read shows the new key's state without waiting
// for a callback.
void SharedDecksSectionModel::rewatch() {
    key_ = mySharesKey();
    subscription_ = mySharedDecksProvider.listen(key_, [self = QPointer(this)] {
        if (self) self->read();
    });
    sharesSubscription_ = mySharesProvider.listen(key_, [self = QPointer(this)] {
        // Refreshed shares (a pull to refresh, a new share) make the entries anew.
        if (self) mySharedDecksProvider.invalidate(self->key_);
    });
    read();
}

void SharedDecksSectionModel::read() {
    state_ = mySharedDecksProvider(key_);
    decks_.clear();
    if (!state_.loading && state_.error.isEmpty() && state_.value) {
        const QString byYou = i18nServicePod().translate(QStringLiteral("shared_list.deck.by_you"));
        for (const auto& entry : *state_.value)
            decks_.append(QVariantMap{{"listId", double(entry.list.id)},
                                      {"title", entry.list.wordListName},
                                      {"subtitle", byYou},
                                      {"coverUrls", sharedDecksTexts(entry.share.coverImageUrls)},
                                      {"coverWords", sharedDecksTexts(entry.share.coverWords)},
                                      {"wordCount", double(SharedDecks::wordCountOf(entry))},
                                      {"openedCount", double(entry.share.openedCount)},
                                      {"visibility", DeckVisibilities::value(entry.share.visibility)},
                                      {"hidden", entry.share.hidden}});
    }
    emit changed();
}

QString SharedDecksSectionModel::status() const {
    if (state_.loading && !state_.value) return QStringLiteral("loading");
    // An error is reported even when an earlier value is still held.
    if (state_.hasError()) return QStringLiteral("error");
    if (!state_.value) return QStringLiteral("loading");
    return QStringLiteral("data");
}

void SharedDecksSectionModel::openDeck(int index) {
    if (index < 0 || index >= decks_.size()) return;
    // Back to an integer before printing: as a double, 1234567 would become "1.23457e+06" in the
    // route.
    const double id = decks_[index].toMap().value(QStringLiteral("listId")).toDouble();
    appNavigationPod().pushNamed(QStringLiteral("sharedDeck"), {{QStringLiteral("listId"), QString::number(qint64(id))}});
}

void SharedDecksSectionModel::create() { openCreateDeckSheet(); }

// ---- PublicDecksGridModel -------------------------------------------------------------------

PublicDecksGridModel::PublicDecksGridModel(QObject* parent)
    : QObject(parent), timer_(debounceTimersPod().create()) {
    followInterfaceLanguage(this, [this] { emit changed(); });
    // A change of course loads every page for the new language.
    connect(&currentLanguagePairProvider(), &CurrentLanguagePair::changed, this, &PublicDecksGridModel::reload);
    rewatch();
}

// Goes by the applied search, not the text being typed, so the note fits the results on screen.
QString PublicDecksGridModel::noteKey() const {
    return search_.isEmpty() ? QStringLiteral("shared_list.tab.others_empty") : QStringLiteral("shared_list.tab.no_results");
}

void PublicDecksGridModel::setQuery(const QString& text) {
    // The typed text is stored at once, but the pages follow search_, which changes when the timer
    // fires.
    query_ = text;
    timer_->start(kSearchDelayMs, [self = QPointer(this)] {
        if (self) self->applySearch();
    });
}

void PublicDecksGridModel::applySearch() {
    const QString trimmed = query_.trimmed();
    // Typing a space after an applied "cat" changes nothing, so no pages are asked for again.
    if (trimmed == search_) return;
    search_ = trimmed;
    // A new search starts from its first page instead of loading as many pages as the last one had
    // reached.
    pageCount_ = 1;
    rewatch();
}

void PublicDecksGridModel::checkLoadMore(double endBelowScreen, bool laidOut) {
    // The loading check keeps one scroll from adding several pages: rewatch ends in read, which
    // takes loading_ from the page just added, and further calls stop here until it has answered.
    if (!showsGrid() || !more_ || loading_ || !laidOut) return;
    if (endBelowScreen >= kLoadMoreDistance) return;
    ++pageCount_;
    rewatch();
}

void PublicDecksGridModel::openDeck(int index) {
    if (index < 0 || index >= static_cast<int>(deckRecords_.size())) return;
    // The rows in decks_ are built from deckRecords_ in the same order, so a row's index fits
    // both.
    openSharedListPreview(deckRecords_[static_cast<std::size_t>(index)].code);
}

void PublicDecksGridModel::reload() {
    for (int page = 0; page < pageCount_; ++page) publicDecksPageProvider.invalidate({page, search_});
}

void PublicDecksGridModel::rewatch() {
    // Callbacks that fire while subscriptions are being swapped are ignored; the single read at
    // the end covers them all.
    rewatching_ = true;
    // The new keys are listened to before the old ones go, so pages kept by both stay.
    std::vector<FamilySubscription> next;
    for (int page = 0; page < pageCount_; ++page)
        next.push_back(publicDecksPageProvider.listen({page, search_}, [self = QPointer(this)] {
            if (self && !self->rewatching_) self->read();
        }));
    subscriptions_ = std::move(next);
    rewatching_ = false;
    read();
}

void PublicDecksGridModel::read() {
    // A page that answers at once calls back into here while the pages are being read.
    if (reading_) {
        readAgain_ = true;
        return;
    }
    reading_ = true;
    bool loading = false;
    bool more = false;
    // Passes repeat until one runs through without a page calling back. Each starts with empty
    // records, so a repeated pass does not double the decks.
    do {
        readAgain_ = false;
        deckRecords_.clear();
        loading = false;
        more = false;
        for (int page = 0; page < pageCount_; ++page) {
            const auto state = publicDecksPageProvider({page, search_});
            loading = loading || state.loading;
            // A failed page adds no decks but leaves those of the other pages in place. A page
            // that is loading again still adds the value it holds.
            const bool valued = state.value && state.error.isEmpty();
            if (valued) deckRecords_.insert(deckRecords_.end(), state.value->decks.begin(), state.value->decks.end());
            // The last page alone decides whether more can follow: with two pages, hasMore on the
            // first is ignored. While the last one loads or has failed this stays false, which
            // stops checkLoadMore.
            if (page == pageCount_ - 1) more = valued && !state.loading && state.value->hasMore;
        }
    } while (readAgain_);
    reading_ = false;
    decks_.clear();
    for (const auto& deck : deckRecords_)
        decks_.append(QVariantMap{{"code", deck.code},
                                  {"title", deck.title},
                                  {"subtitle", SharedDecks::publicDeckSubtitle(deck)},
                                  {"coverUrls", sharedDecksTexts(deck.coverImageUrls)},
                                  {"coverWords", sharedDecksTexts(deck.coverWords)},
                                  {"wordCount", double(deck.wordCount)},
                                  {"openedCount", double(deck.openedCount)}});
    // The members take their new values after the passes have settled, so listeners of changed see
    // flags and rows that belong together.
    loading_ = loading;
    more_ = more;
    emit changed();
}

}  // namespace tavirol
