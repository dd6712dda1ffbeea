/*
 * Opens the deck sheets as modals and implements the models for them: who may open a deck, its
 * link row, starting a deck, picking a list, and editing a deck's details. Decks and shares travel
 * in a routeExtra value, and the models follow the shared lists, the shares map or the user to
 * announce changes. Writes go through the share controller and the deck creator, and their
 * failures end in a log entry and a toast. A model that leads on to another page or sheet emits
 * closeRequested first. The coroutines that change a model hold it by QPointer and test it after
 * waiting.
 */
#include "features/shared_list/deck_sheets.h"

#include "base/session/current_user.h"
#include "core/navigation/app_navigation.h"
#include "features/share_card/share_links.h"
#include "features/shared_list/deck_ready.h"
#include "features/shared_list/widgets/deck_cover.h"
#include "services/i18n/i18n_service.h"
#include "services/logger/logger_service.h"
#include "shared/components/toast_service.h"
#include "shared/helpers/app_haptics.h"
#include "shared/helpers/guarded.h"
#include "shared/services/words_service.h"

#include <QRegularExpression>

namespace tavirol {

namespace {
const DevLogger& deckSheetsLog() {
    static const DevLogger log(QStringLiteral("deck-sheets"));
    return log;
}

void openDeckSheetFile(const QString& file, const QVariantMap& properties, ModalRouteName name) {
    guarded(deckSheetsLog(), QStringLiteral("Opening a deck sheet"), [&] {
        // Takes a bare file name; the folder is added here, so a sheet has to be in this resource
        // folder.
        PageScreen sheet{QUrl(QStringLiteral("qrc:/Tavirol/features/shared_list/") + file), properties};
        auto opening = appNavigationPod().openDynamicHeightModal(sheet, name,
                                                                 DynamicModalOptions{.bottomPadding = 32, .padding = 24});
        Q_UNUSED(opening);
    });
}
}  // namespace

QString deckLinkRowText(const QString& link) {
    // Only a leading scheme is cut, as the pattern is anchored; a link without one comes back
    // unchanged. The expression is built once, on the first call.
    static const QRegularExpression scheme(QStringLiteral("^https?://"));
    QString text = link;
    return text.remove(scheme);
}

void openDeckVisibilitySheet(const WordList& deck) {
    // No share is passed, because DeckVisibilityModel takes only the deck from the arguments and
    // looks up the share itself.
    openDeckSheetFile(QStringLiteral("DeckVisibilitySheet.qml"),
                      {{QStringLiteral("routeExtra"), QVariant::fromValue(DeckSheetArgs{deck, std::nullopt})}},
                      ModalRouteName::deckVisibility);
}

void openCreateDeckSheet() {
    openDeckSheetFile(QStringLiteral("CreateDeckSheet.qml"), {}, ModalRouteName::createSharedDeck);
}

void openPickDeckListSheet() {
    openDeckSheetFile(QStringLiteral("PickDeckListSheet.qml"), {}, ModalRouteName::pickDeckList);
}

void openDeckDetailsSheet(const WordList& deck, const std::optional<TermListShare>& share) {
    // The share does matter here: DeckDetailsModel reads its description and visibility from these
    // arguments and does not follow the shares map.
    openDeckSheetFile(QStringLiteral("DeckDetailsSheet.qml"),
                      {{QStringLiteral("routeExtra"), QVariant::fromValue(DeckSheetArgs{deck, share})}},
                      ModalRouteName::deckDetails);
}

// ---- who may open a deck -------------------------------------------------------------------

DeckVisibilityModel::DeckVisibilityModel(QObject* parent) : QObject(parent) {
    QPointer<DeckVisibilityModel> self(this);
    guarded(deckSheetsLog(), QStringLiteral("Following the shares"), [&] {
        // The listener holds a weak pointer, so a call that comes after the model's end does
        // nothing.
        sharesSubscription_ = mySharesProvider.listen(mySharesKey(), [self] {
            if (self) self->readShare();
        });
    });
}

QVariant DeckVisibilityModel::routeExtra() const {
    return deck_ ? QVariant::fromValue(DeckSheetArgs{*deck_, share_}) : QVariant();
}

void DeckVisibilityModel::setRouteExtra(const QVariant& extra) {
    if (!extra.canConvert<DeckSheetArgs>()) return;
    setDeck(extra.value<DeckSheetArgs>().deck);
}

void DeckVisibilityModel::setDeck(WordList deck) {
    deck_ = std::move(deck);
    // The deck has to be stored first, since readShare looks up its syncId. The signal below is
    // still needed: readShare stays silent when the new deck's share equals the old one.
    readShare();
    emit changed();
}

void DeckVisibilityModel::readShare() {
    // Stays empty when there is no deck, the deck has no syncId, the shares have no value yet or
    // the map lacks the deck. In each case visibility() then reads "private".
    std::optional<TermListShare> share;
    guarded(deckSheetsLog(), QStringLiteral("Reading the deck's share"), [&] {
        if (!deck_ || !deck_->syncId) return;
        const auto shares = mySharesProvider(mySharesKey()).value.value_or(ShareMap{});
        if (const auto it = shares.find(*deck_->syncId); it != shares.end()) share = it->second;
    });
    // The whole map is followed, so many calls concern other decks; the comparison keeps those
    // from signalling.
    if (share == share_) return;
    share_ = std::move(share);
    emit changed();
}

QString DeckVisibilityModel::visibility() const {
    return share_ ? DeckVisibilities::value(share_->visibility) : QStringLiteral("private");
}

void DeckVisibilityModel::choose(const QString& value) {
    const DeckVisibility chosen = DeckVisibilities::fromValue(value);
    auto applying = apply(chosen);
    Q_UNUSED(applying);
}

QCoro::Task<void> DeckVisibilityModel::apply(DeckVisibility visibility) {
    // A waiting choice blocks further ones, and choosing the present value does nothing: "private"
    // on an unshared deck sends no request.
    if (!pending_.isEmpty() || !deck_ || DeckVisibilities::value(visibility) == this->visibility()) co_return;
    QPointer<DeckVisibilityModel> self(this);
    // Doubles as the busy flag and the name of the waiting choice. It is set before the first
    // wait, so a quick second choice is refused.
    pending_ = DeckVisibilities::value(visibility);
    emit changed();
    guarded(deckSheetsLog(), QStringLiteral("Clicking"), [] {
        auto clicking = appHapticsPod().selectionClick();
        Q_UNUSED(clicking);
    });
    // A local copy, because deck_ may be replaced, or the model destroyed, while sharing is under
    // way.
    const WordList deck = *deck_;
    try {
        // The result is not stored here: the visibility changes only when the provider's map does,
        // through readShare. After a failure the sheet therefore still shows the former value.
        auto sharing = shareListControllerProvider().share(deck, deckOwnerName(), visibility);
        co_await std::move(sharing);
    } catch (...) {
        reportDeckShareFailure(deckSheetsLog(), QStringLiteral("Failed to change who may open the deck"),
                               std::current_exception());
    }
    // The sheet may be gone: its state is not touched then.
    if (!self) co_return;
    pending_.clear();
    emit changed();
}

// ---- the link row --------------------------------------------------------------------------

DeckLinkRowModel::DeckLinkRowModel(QObject* parent) : QObject(parent) {}

void DeckLinkRowModel::setCode(const QString& code) {
    // Setting the same code again starts no second load.
    if (code == code_) return;
    code_ = code;
    // Stands in for the link until load answers, so the former code's link is not shown for the
    // new one.
    text_ = QStringLiteral("…");
    emit changed();
    auto loading = load(code);
    Q_UNUSED(loading);
}

QCoro::Task<void> DeckLinkRowModel::load(QString code) {
    QPointer<DeckLinkRowModel> self(this);
    // Stays empty if the link cannot be made; the row then changes from the ellipsis to no text.
    QString text;
    try {
        auto linking = SharedListShareLink::forCode(code);
        const QString link = co_await std::move(linking);
        text = deckLinkRowText(link);
    } catch (const std::exception& e) {
        deckSheetsLog().warning(QStringLiteral("The deck's link could not be made"), LogError(e));
    }
    // An answer for an older code is dropped.
    if (!self || self->code_ != code) co_return;
    self->text_ = text;
    emit self->changed();
}

void DeckLinkRowModel::copy() {
    if (code_.isEmpty()) return;
    // Only the code is filled in, which is all that copyDeckLink reads from the share.
    TermListShare share;
    share.code = code_;
    // The share is a parameter and not a capture: parameters are moved into the coroutine's frame,
    // while captures belong to the lambda object, which is gone at the end of this statement
    // though the copy may still be waiting.
    auto copying = [](TermListShare share) -> QCoro::Task<void> {
        try {
            auto running = copyDeckLink(std::move(share));
            co_await std::move(running);
        } catch (const std::exception& e) {
            // A link that could not be made arrives here. A clipboard failure does not, because
            // copyDeckLink reports that one itself.
            deckSheetsLog().error(QStringLiteral("Failed to copy a deck link"), LogError(e));
            guarded(deckSheetsLog(), QStringLiteral("Showing the copy failure"), [] {
                toastServicePod().showErrorToast(i18nServicePod().translate(QStringLiteral("shared_list.share.error")));
            });
        }
    }(std::move(share));
    Q_UNUSED(copying);
}

// ---- starting a deck -----------------------------------------------------------------------

CreateDeckModel::CreateDeckModel(QObject* parent) : QObject(parent) {
    guarded(deckSheetsLog(), QStringLiteral("Following the user"), [this] {
        // Connects signal to signal, so signUpFirst is read again after a sign-in or sign-out.
        connect(&currentUserPod(), &CurrentUser::changed, this, &CreateDeckModel::changed);
    });
}

bool CreateDeckModel::signUpFirst() const {
    return guarded(deckSheetsLog(), QStringLiteral("Reading the user"), [] {
        const auto user = currentUserPod().user();
        // No user and an anonymous user both have to sign up first. The fallback is true as well,
        // so a user that cannot be read is treated the same way.
        return !user || user->isAnonymous;
    }, true);
}

void CreateDeckModel::newDeck() {
    emit closeRequested();
    guarded(deckSheetsLog(), QStringLiteral("Opening the wizard"),
            [] { appNavigationPod().pushNamed(QStringLiteral("newSharedDeck")); });
}

void CreateDeckModel::fromList() {
    emit closeRequested();
    openPickDeckListSheet();
}

void CreateDeckModel::signUp() {
    emit closeRequested();
    guarded(deckSheetsLog(), QStringLiteral("Opening the account linking"),
            [] { appNavigationPod().pushNamed(QStringLiteral("linkAccount")); });
}

// ---- a deck from a list --------------------------------------------------------------------

PickDeckListModel::PickDeckListModel(QObject* parent) : QObject(parent) {
    QPointer<PickDeckListModel> self(this);
    guarded(deckSheetsLog(), QStringLiteral("Following the lists"), [&] {
        connect(&myOwnListsProvider(), &MyOwnLists::changed, this, &PickDeckListModel::rebuild);
        sharesSubscription_ = mySharesProvider.listen(mySharesKey(), [self] {
            if (self) self->rebuild();
        });
    });
    // Fills the rows once now, as the signals above only report later changes.
    rebuild();
}

ShareMap PickDeckListModel::shares() const {
    // Shares without a value yet read as an empty map, so lists count as unshared until the
    // provider reports and rebuild runs again.
    return guarded(deckSheetsLog(), QStringLiteral("Reading the shares"),
                   [] { return mySharesProvider(mySharesKey()).value.value_or(ShareMap{}); }, ShareMap{});
}

void PickDeckListModel::rebuild() {
    // The new rows are built aside and compared with the old ones at the end, so a signal that
    // alters nothing visible does not announce a change.
    QVariantList rows;
    guarded(deckSheetsLog(), QStringLiteral("Listing the lists"), [&] {
        const ShareMap shared = shares();
        std::vector<WordIsar> deckTerms;
        // Copied out once per rebuild and used for each list; null entries are skipped.
        for (const auto& t : wordsServicePod().currentDeck())
            if (t) deckTerms.push_back(*t);
        for (const auto& list : myOwnListsProvider().lists()) {
            const std::int64_t count = WordListX::wordsCount(list);
            // Lists without words are left out, so they cannot be picked.
            if (count < 1) continue;
            // Swaps each linked term for the deck's copy of the same id, so that the cover is made
            // from the details loaded there.
            const auto terms = withLoadedDetails(deckTerms, list.words);
            rows.push_back(QVariantMap{
                {QStringLiteral("listId"), double(list.id)},
                {QStringLiteral("name"), list.wordListName},
                {QStringLiteral("count"), i18nServicePod().translatePlural(QStringLiteral("models.words.displayName"),
                                                                           int(count), {QString::number(count)})},
                {QStringLiteral("shared"), list.syncId && shared.contains(*list.syncId)},
                {QStringLiteral("coverWords"), deckCoverWords(terms)},
                {QStringLiteral("coverUrls"), deckCoverUrls(terms)},
            });
        }
    });
    if (rows == rows_) return;
    rows_ = std::move(rows);
    emit changed();
}

void PickDeckListModel::open(double listId) {
    // A copy, so the choice stays valid whatever happens to the lists while the sheet closes.
    std::optional<WordList> chosen;
    for (const auto& list : myOwnListsProvider().lists())
        if (double(list.id) == listId) chosen = list;
    // The list may have gone since the row was built; the sheet then stays open and nothing
    // happens.
    if (!chosen) return;
    const ShareMap shared = shares();
    const bool isShared = chosen->syncId && shared.contains(*chosen->syncId);
    emit closeRequested();
    guarded(deckSheetsLog(), QStringLiteral("Opening the deck"), [&] {
        // A shared list opens its deck page by id, while an unshared one enters the wizard with
        // the whole list as its start.
        if (isShared)
            appNavigationPod().pushNamed(QStringLiteral("sharedDeck"), {{QStringLiteral("listId"), QString::number(chosen->id)}});
        else
            appNavigationPod().pushNamed(QStringLiteral("newSharedDeck"), {}, QVariant::fromValue(DeckStart{*chosen}));
    });
}

void PickDeckListModel::back() {
    emit closeRequested();
    openCreateDeckSheet();
}

// ---- the deck's details --------------------------------------------------------------------

DeckDetailsModel::DeckDetailsModel(QObject* parent) : QObject(parent) {
    // The names of the other lists decide whether a name is taken.
    guarded(deckSheetsLog(), QStringLiteral("Following the lists"), [this] {
        listsConnection_ = connect(&myOwnListsProvider(), &MyOwnLists::changed, this, &DeckDetailsModel::changed);
    });
}

QVariant DeckDetailsModel::routeExtra() const { return args_ ? QVariant::fromValue(*args_) : QVariant(); }

void DeckDetailsModel::setRouteExtra(const QVariant& extra) {
    if (!extra.canConvert<DeckSheetArgs>()) return;
    setArgs(extra.value<DeckSheetArgs>());
}

void DeckDetailsModel::setArgs(DeckSheetArgs args) {
    // Both fields are read before the arguments are moved away in the lines below. A deck without
    // a share starts with an empty description.
    name_ = args.deck.wordListName;
    description_ = args.share ? args.share->description : QString();
    args_ = std::move(args);
    emit changed();
}

void DeckDetailsModel::setName(const QString& name) {
    // An unchanged name emits nothing, so a field that writes back the value it has just read
    // causes no further signal.
    if (name == name_) return;
    name_ = name;
    emit changed();
}

void DeckDetailsModel::setDescription(const QString& description) {
    if (description == description_ || !descriptionEnabled()) return;
    description_ = description;
    emit changed();
}

QString DeckDetailsModel::nameError() const {
    // No error shows before the first attempt to save. After it, the name is checked on each read,
    // so the message follows the typing and changes of the other lists.
    if (!tried_ || !args_) return {};
    return guarded(deckSheetsLog(), QStringLiteral("Checking the name"), [this] {
        return deckNameErrorText(deckCreatorProvider().problemWith(name_, args_->deck.id)).value_or(QString());
    }, QString());
}

void DeckDetailsModel::save() {
    auto saving = saveNow();
    Q_UNUSED(saving);
}

QCoro::Task<void> DeckDetailsModel::saveNow() {
    if (!args_) co_return;
    // Must come before the check below: nameError() is empty until this is set, and an
    // unacceptable name would pass.
    tried_ = true;
    emit changed();
    if (!nameError().isEmpty() || saving_) co_return;
    QPointer<DeckDetailsModel> self(this);
    saving_ = true;
    emit changed();
    // Copies, as the fields can still be edited or the model destroyed during the waits; what was
    // entered when saving began is what gets saved.
    const DeckSheetArgs args = *args_;
    const QString name = name_;
    const QString description = description_.trimmed();
    std::exception_ptr failure;
    try {
        // Renaming comes first because its result, the renamed list, is what gets shared.
        auto renaming = deckCreatorProvider().rename(args.deck, name);
        const WordList renamed = co_await std::move(renaming);
        // Shares again only when there is a share and its description differs: adding just a
        // trailing blank to the stored "Verbs" is trimmed away and sends nothing. The present
        // visibility is passed along unchanged.
        if (args.share && description != args.share->description) {
            auto sharing = shareListControllerProvider().share(renamed, deckOwnerName(), args.share->visibility, description);
            co_await std::move(sharing);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Reported before the test of self, so the user hears of a failure even after the sheet has
    // gone.
    if (failure) reportDeckShareFailure(deckSheetsLog(), QStringLiteral("Failed to save the deck's details"), failure);
    if (!self) co_return;
    // Closes only after success; a failure leaves the sheet open with the entered text for another
    // try.
    if (!failure) emit closeRequested();
    saving_ = false;
    emit changed();
}

}  // namespace tavirol
