/*
 * Follows one stored deck together with its share and runs the owner's actions on it. Setting the
 * list id starts a database listener; its answers fill deck_, the share is then looked up among
 * the user's shares by the deck's sync id, and changed() tells QML to read the properties again.
 * Changing words, sending, copying the link and stopping the share go through run(), which lets
 * one action through at a time and reports what it throws. Callbacks that can arrive late hold the
 * model in a QPointer, since the page may be gone by then.
 */
#include "features/shared_list/my_deck_model.h"

#include "core/navigation/app_navigation.h"
#include "features/shared_list/deck_ready.h"
#include "features/shared_list/deck_sheets.h"
#include "features/term_addition/term_addition_screen_model.h"
#include "services/i18n/i18n_service.h"
#include "services/logger/logger_service.h"
#include "shared/components/confirmation_modal.h"
#include "shared/components/toast_service.h"
#include "shared/helpers/guarded.h"
#include "shared/repositories/word_lists_repository.h"

namespace tavirol {

namespace {
const DevLogger& myDeckLog() {
    static const DevLogger log(QStringLiteral("my_deck"));
    return log;
}
}  // namespace

MyDeckModel::MyDeckModel(QObject* parent) : QObject(parent) {
    followInterfaceLanguage(this, [this] { emit changed(); });
    guarded(myDeckLog(), QStringLiteral("Opening the deck page"), [this] {
        // The scope starts on list id -1 without a draft; setListId() later moves this same scope
        // to the page's list, so the view never needs another one.
        scope_ = makeDeckWordsScope(std::int64_t(-1), std::nullopt);
        QPointer<MyDeckModel> self(this);
        const auto extraActions = std::make_shared<const WordListExtraActions>(deckRemoveAction([self](std::vector<WordRef> terms) -> QCoro::Task<void> {
            std::vector<WordIsar> gone;
            for (const auto& t : terms)
                if (t) gone.push_back(*t);
            if (!self) co_return;
            // The view's action ends when the removal has ended, or at once if run() turns it away
            // because another action is busy.
            auto removing = self->removeWords(std::move(gone));
            co_await std::move(removing);
        }));
        wordsView_ = new WordListViewModel(this);
        wordsView_->setScope(scope_);
        wordsView_->setExtraActions(extraActions);
        // The user's shares can change while the deck itself does not, so the share has to be
        // looked up again here as well as after a database answer.
        sharesSubscription_ = mySharesProvider.listen(mySharesKey(), [self] {
            if (self) self->readShare();
        });
    });
}

// Negative numbers and NaN all become -1. As listId_ starts at -2, even a first call with -1
// counts as a change and reaches follow(), which lets the page stop loading and show that nothing
// was found; a second -1 is ignored.
void MyDeckModel::setListId(double id) {
    const std::int64_t value = id >= 0 ? std::int64_t(id) : -1;
    if (value == listId_) return;
    listId_ = value;
    guarded(myDeckLog(), QStringLiteral("Following the deck"), [this] {
        if (scope_) scope_->context().setCurrentWordListId(listId_);
        follow();
    });
}

void MyDeckModel::follow() {
    // Deleting the old context object drops the earlier listening: a coroutine still waiting for
    // the database finds its context null and returns, so it can't start listening to the previous
    // id.
    delete listening_;
    listening_ = new QObject(this);
    deck_.reset();
    deckRead_ = false;
    emit changed();
    QPointer<MyDeckModel> self(this);
    const std::int64_t id = listId_;
    // The lambda captures nothing and takes all it needs as parameters. Parameters are copied into
    // the coroutine's frame, while captures would stay in the closure, which is gone once follow()
    // returns.
    auto listen = [](QPointer<MyDeckModel> self, QPointer<QObject> context, std::int64_t id) -> QCoro::Task<void> {
        try {
            WordListsRepository repo;
            auto opening = repo.database();
            const auto db = co_await std::move(opening);
            if (!self || !context) co_return;
            auto listening = repo.listenById(id, context.data(), [self, db](std::optional<WordList> list) {
                if (!self) return;
                if (list) WordListLinks::load(*db, *list);
                self->deck_ = std::move(list);
                // A missing list counts as read too: deck_ is empty and loading() turns false,
                // which tells a deck that doesn't exist from one still on its way.
                self->deckRead_ = true;
                // Has to come after deck_ is set, because the lookup uses its sync id. It emits
                // only when the share differs, so the deck's own change is announced separately.
                self->readShare();
                emit self->changed();
            });
            co_await std::move(listening);
        } catch (const std::exception& e) {
            myDeckLog().warning(QStringLiteral("The deck could not be read"), LogError(e));
            if (!self) co_return;
            // A failed read ends the loading state as well; the page then shows no deck instead of
            // waiting forever.
            self->deck_.reset();
            self->deckRead_ = true;
            emit self->changed();
        }
    };
    // A QCoro task starts at once and runs on after its Task object is destroyed, so nothing needs
    // to keep this one.
    auto started = listen(self, QPointer<QObject>(listening_), id);
    Q_UNUSED(started);
}

// A deck without a sync id has no share, and while the provider has no value an empty map stands
// in. An equal share emits nothing.
void MyDeckModel::readShare() {
    std::optional<TermListShare> share;
    if (deck_ && deck_->syncId) {
        const auto shares = mySharesProvider(mySharesKey()).value.value_or(ShareMap{});
        if (const auto it = shares.find(*deck_->syncId); it != shares.end()) share = it->second;
    }
    if (share == share_) return;
    share_ = std::move(share);
    emit changed();
}

// For the owner Ann and three words the parts join to "By you (Ann) · 3 words"; without an owner
// name the brackets are left out.
QString MyDeckModel::ownerLine() const {
    return guarded(myDeckLog(), QStringLiteral("Translating the owner line"), [this] {
        QString line = i18nServicePod().translate(QStringLiteral("shared_list.deck.by_you"));
        const QString owner = deckOwnerName();
        if (!owner.isEmpty()) line += QStringLiteral(" (") + owner + QLatin1Char(')');
        const int count = wordCount();
        return line + QStringLiteral(" · ") +
               i18nServicePod().translatePlural(QStringLiteral("models.words.displayName"), count, {QString::number(count)});
    }, QString());
}

QString MyDeckModel::visibility() const {
    return share_ ? DeckVisibilities::value(share_->visibility) : QStringLiteral("private");
}

// busy_ is tested and set with no wait between, so a second action returns without being started.
// The action is taken by value: the coroutine frame then keeps its captures alive while it is
// suspended.
QCoro::Task<void> MyDeckModel::run(std::function<QCoro::Task<void>()> action) {
    if (busy_) co_return;
    QPointer<MyDeckModel> self(this);
    busy_ = true;
    emit changed();
    std::exception_ptr failure;
    try {
        auto running = action();
        co_await std::move(running);
    } catch (...) {
        failure = std::current_exception();
    }
    // Comes before the check on self, so a failure is still reported after the page has closed.
    if (failure) reportDeckShareFailure(myDeckLog(), QStringLiteral("Deck action failed"), failure);
    if (!self) co_return;
    busy_ = false;
    emit changed();
}

QCoro::Task<void> MyDeckModel::removeWords(std::vector<WordIsar> terms) {
    if (!deck_) co_return;
    // Copied because a database answer may replace deck_ while the removal waits.
    const WordList deck = *deck_;
    auto running = run([deck, terms]() -> QCoro::Task<void> {
        auto removing = deckCreatorProvider().removeWords(deck, terms);
        co_await std::move(removing);
    });
    co_await std::move(running);
}

void MyDeckModel::addWords() {
    if (busy_ || !deck_) return;
    guarded(myDeckLog(), QStringLiteral("Opening the add-words sheet"), [this] {
        PageScreen sheet{QUrl(QStringLiteral("qrc:/Tavirol/features/shared_list/AddDeckWordsSheet.qml")),
                         {{QStringLiteral("deck"), QVariant::fromValue(static_cast<QObject*>(this))}}};
        auto opening = appNavigationPod().openDynamicHeightModal(sheet, ModalRouteName::addDeckWords,
                                                                 DynamicModalOptions{.bottomPadding = 32, .padding = 24});
        Q_UNUSED(opening);
    });
}

void MyDeckModel::pickWords() {
    if (busy_ || !deck_) return;
    guarded(myDeckLog(), QStringLiteral("Opening the word picker"), [this] {
        QSet<std::int64_t> inDeck;
        for (const auto& t : deck_->words) inDeck.insert(t.id);
        QPointer<MyDeckModel> self(this);
        // Copied now, since the listener may replace or empty deck_ before the user is done
        // picking.
        const WordList deck = *deck_;
        PickDeckWordsArgs args{deck.wordListName, inDeck, [self, deck](std::vector<WordIsar> picked, QSet<std::int64_t> shown) {
                                   if (!self) return;
                                   auto running = self->run([deck, picked, shown]() -> QCoro::Task<void> {
                                       auto applying = deckCreatorProvider().applyPicked(deck, shown, picked);
                                       co_await std::move(applying);
                                   });
                                   Q_UNUSED(running);
                               }};
        appNavigationPod().pushNamed(QStringLiteral("pickDeckWords"), {}, QVariant::fromValue(args));
    });
}

void MyDeckModel::addNewWord() {
    if (busy_ || !deck_) return;
    guarded(myDeckLog(), QStringLiteral("Opening the add-term screen"), [this] {
        QPointer<MyDeckModel> self(this);
        const WordList deck = *deck_;
        TermSavedCallback saved{[self, deck](const WordRef& term) {
            if (!self || !term) return;
            const WordIsar added = *term;
            auto running = self->run([deck, added]() -> QCoro::Task<void> {
                auto adding = deckCreatorProvider().addWords(deck, {added});
                co_await std::move(adding);
            });
            Q_UNUSED(running);
        }};
        appNavigationPod().pushNamed(QStringLiteral("termAddition"), {}, QVariant::fromValue(saved));
    });
}

void MyDeckModel::sendToFriend(QQuickItem* context) {
    if (busy_ || !deck_) return;
    if (!share_ || share_->visibility == DeckVisibility::private_) {
        // Sending isn't resumed after the sheet; the user has to ask for it again once the deck is
        // shared.
        openDeckVisibilitySheet(*deck_);
        return;
    }
    // The QML item may be destroyed while the card is being sent, so it is held weakly.
    QPointer<QQuickItem> item(context);
    const WordList deck = *deck_;
    const TermListShare share = *share_;
    auto running = run([item, deck, share]() { return sendDeck(item, deck, share); });
    Q_UNUSED(running);
}

void MyDeckModel::chooseVisibility() {
    if (deck_) openDeckVisibilitySheet(*deck_);
}

void MyDeckModel::editDetails() {
    if (deck_) openDeckDetailsSheet(*deck_, share_);
}

void MyDeckModel::copyLink() {
    if (!share_ || busy_) return;
    const TermListShare share = *share_;
    auto running = run([share]() { return copyDeckLink(share); });
    Q_UNUSED(running);
}

// Meant to be run through run(): an exception from stop() passes through to it, and then neither
// the toast nor left() follows.
QCoro::Task<void> MyDeckModel::stopSharing() {
    QPointer<MyDeckModel> self(this);
    std::optional<TermListShare> share = share_;
    if (!share && deck_ && deck_->syncId) {
        // share_ can be empty just because the shares haven't arrived yet, so they are loaded
        // before deciding there is none. The sync id is copied first, as the deck may change
        // during that wait.
        const QString syncId = *deck_->syncId;
        auto loading = loadMyShares();
        const ShareMap shares = co_await std::move(loading);
        if (const auto it = shares.find(syncId); it != shares.end()) share = it->second;
    }
    if (!share) {
        toastServicePod().showErrorToast(i18nServicePod().translate(QStringLiteral("shared_list.share.error")));
        co_return;
    }
    auto stopping = shareListControllerProvider().stop(*share);
    co_await std::move(stopping);
    toastServicePod().showInfoToast(i18nServicePod().translate(QStringLiteral("shared_list.deck.deleted")));
    if (self) emit self->left();
}

// Confirming stops the sharing only; nothing here deletes the user's word list.
void MyDeckModel::deleteDeck() {
    if (busy_ || !deck_) return;
    guarded(myDeckLog(), QStringLiteral("Opening the confirmation"), [this] {
        QPointer<MyDeckModel> self(this);
        auto opening = ConfirmationModal::openModal(
            QStringLiteral("common.actions.delete"),
            [self] {
                if (!self) return;
                auto running = self->run([self]() -> QCoro::Task<void> {
                    if (!self) co_return;
                    auto stopping = self->stopSharing();
                    co_await std::move(stopping);
                });
                Q_UNUSED(running);
            },
            ModalRouteName::confirmDeckDeletion,
            ConfirmationModal::Options{.prompt = QStringLiteral("common.actions.delete"),
                                       .promptDescription = QStringLiteral("shared_list.deck.delete_confirm"),
                                       .cancelLabel = QStringLiteral("common.actions.cancel")});
        Q_UNUSED(opening);
    });
}

}  // namespace tavirol
