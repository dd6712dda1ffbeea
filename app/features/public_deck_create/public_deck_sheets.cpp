/*
 * Runs the modal sheets around the deck editor and holds the models behind them. The open and run
 * functions share one pattern: create a model without a parent, show it in a sheet, wait for the
 * sheet to close, read the outcome and release the model with deleteLater(). Words travel as lists
 * of maps from the typed form or the picker back to the editor. The result and delete models send
 * their request themselves and keep its state for the sheet. A request may finish after its sheet
 * has closed, so those models check a QPointer before touching their members.
 */
#include "features/public_deck_create/public_deck_sheets.h"

#include "core/navigation/app_navigation.h"
#include "core/navigation/route_name.h"
#include "features/public_deck/public_deck_link.h"
#include "shared/helpers/guarded.h"
#include "shared/services/word_lists_service.h"
#include "shared/services/words_service.h"

namespace tavirol {

namespace {

DevLogger& sheetsLog() {
    // Built on first use and independent of any model, so coroutines can still log after their
    // model is gone.
    static DevLogger log(QStringLiteral("public_deck_sheets"));
    return log;
}

QUrl deckSheetUrl(const char* file) {
    return QUrl(QStringLiteral("qrc:/Tavirol/features/public_deck_create/") + QLatin1String(file));
}

// Has no "id" key: a word picked from a list enters the deck as a new term, even if it came from
// the user's stored words.
QVariantMap termMap(const WordIsar& w) {
    return {{QStringLiteral("text"), WordIsarX::displayText(w)},
            {QStringLiteral("translation"), WordIsarX::displayTranslation(w)},
            {QStringLiteral("example"), WordIsarX::displayExample(w)},
            {QStringLiteral("english"), WordIsarX::displayEnglishText(w)}};
}

}  // namespace

// ---- the words chain ----

QCoro::Task<QVariantList> runPublicDeckWordsChain() {
    // The value each sheet closes with selects the next step: "addNew" leads to the typed form,
    // "pickFromGroup" to the list chooser and then the picker.
    auto& navigation = appNavigationPod();
    DynamicModalOptions sourceOptions;
    sourceOptions.bottomPadding = 52;
    sourceOptions.padding = 32;
    auto asking = navigation.openDynamicHeightModal(PageScreen{deckSheetUrl("CreatePublicDeckWordsSourceModal.qml"), {}},
                                                    ModalRouteName::publicDeckWordsSource, sourceOptions);
    const QString source = (co_await std::move(asking)).toString();
    if (source == QLatin1String("addNew")) {
        auto* form = new PublicDeckCreateTermModel();
        PageScreen screen{deckSheetUrl("CreatePublicDeckCreateTermModal.qml"),
                          {{QStringLiteral("model"), QVariant::fromValue(static_cast<QObject*>(form))}}};
        auto typing = navigation.openModalBottomSheet(std::move(screen));
        const QVariant typed = co_await std::move(typing);
        // The form has no parent, so it is released here, after the sheet that shows it has
        // closed. An invalid result turns into an empty list in toList().
        form->deleteLater();
        co_return typed.toList();
    }
    // Covers every other answer, including a sheet closed without one.
    if (source != QLatin1String("pickFromGroup")) co_return QVariantList{};

    auto* chooser = new PublicDeckChooseGroupModel();
    DynamicModalOptions chooserOptions;
    chooserOptions.bottomPadding = 52;
    chooserOptions.padding = 32;
    PageScreen chooserScreen{deckSheetUrl("CreatePublicDeckChooseGroupModal.qml"),
                             {{QStringLiteral("model"), QVariant::fromValue(static_cast<QObject*>(chooser))}}};
    auto choosing = navigation.openDynamicHeightModal(std::move(chooserScreen), ModalRouteName::publicDeckChooseGroup,
                                                      chooserOptions);
    const QVariant chosen = co_await std::move(choosing);
    QPointer<PublicDeckChooseGroupModel> chooserAlive(chooser);
    // A missing choice has to be caught before toInt(), which would turn it into 0, the index of
    // the first list.
    if (!chosen.isValid() || chosen.isNull() || !chooserAlive) {
        if (chooserAlive) chooser->deleteLater();
        co_return QVariantList{};
    }
    const int index = chosen.toInt();
    // Name and terms are copied out by value, because the chooser is released before the picker
    // opens.
    QString listName = chooser->nameOf(index);
    std::vector<WordIsar> terms = chooser->termsOf(index);
    chooser->deleteLater();
    auto picking = openPublicDeckPickFromGroup(std::move(listName), std::move(terms));
    co_return co_await std::move(picking);
}

QCoro::Task<QVariantList> openPublicDeckPickFromGroup(QString listName, std::vector<WordIsar> terms) {
    auto& navigation = appNavigationPod();
    auto* picker = new PublicDeckPickFromGroupModel(std::move(listName), std::move(terms));
    FlexibleSheetOptions pickOptions;
    pickOptions.anchors = {0.0, 0.9};
    // Initial, minimum and maximum height share one value, which is also the upper anchor, so the
    // four belong together when changed.
    pickOptions.initHeight = 0.9;
    pickOptions.minHeight = 0.9;
    pickOptions.maxHeight = 0.9;
    pickOptions.footer = deckSheetUrl("CreatePublicDeckPickFromGroupFooter.qml");
    PageScreen pickScreen{deckSheetUrl("CreatePublicDeckPickFromGroupModal.qml"),
                          {{QStringLiteral("model"), QVariant::fromValue(static_cast<QObject*>(picker))}}};
    auto picking = navigation.openFlexibleBottomSheet(std::move(pickScreen), ModalRouteName::publicDeckPickFromGroup,
                                                      pickOptions);
    const QVariant picked = co_await std::move(picking);
    picker->deleteLater();
    co_return picked.toList();
}

// ---- result sheets ----

PublicDeckResultModel::PublicDeckResultModel(QObject* parent) : QObject(parent) {}
// The constructor used decides the request for good: create_ or update_ is set here and never
// changed, which lets retry() send the same body again. The default constructor leaves both empty.
PublicDeckResultModel::PublicDeckResultModel(CreatePublicDeckModel model, QObject* parent)
    : QObject(parent), create_(std::move(model)) {}
PublicDeckResultModel::PublicDeckResultModel(UpdatePublicDeckModel model, QObject* parent)
    : QObject(parent), update_(std::move(model)) {}

QString PublicDeckResultModel::deckName() const {
    // Once the deck exists, the name returned by the creation takes precedence over the one that
    // was sent.
    if (created_) return created_->name;
    if (update_) return update_->name;
    return create_ ? create_->name : QString();
}

// Everything up to the first wait runs inside the call itself, so status_ is already "loading"
// when the caller goes on. A model with neither create_ nor update_ sends nothing and ends as
// "done".
QCoro::Task<void> PublicDeckResultModel::send() {
    if (sending_) co_return;
    QPointer<PublicDeckResultModel> self(this);
    sending_ = true;
    status_ = QStringLiteral("loading");
    emit changed();
    // The outcome is kept in locals until the check of self below, because the sheet may close and
    // release the model during the request.
    std::optional<PublicDeckAllInfoModel> created;
    bool failed = false;
    try {
        if (update_) {
            auto updating = updatePublicDeck(*update_);
            co_await std::move(updating);
        } else if (create_) {
            auto creating = createPublicDeck(*create_);
            created = co_await std::move(creating);
        }
    } catch (const std::exception& e) {
        failed = true;
        sheetsLog().error(QStringLiteral("Sending a deck failed"), LogError(e));
    }
    if (!self) co_return;
    sending_ = false;
    if (failed) {
        status_ = QStringLiteral("error");
    } else {
        status_ = QStringLiteral("done");
        if (created) {
            created_ = created;
            // Starting from the returned visibility means visibilityChangeOnClose() reports
            // nothing until the user toggles.
            isShared_ = created->isPublic;
        }
    }
    emit changed();
}

void PublicDeckResultModel::retry() {
    // Accepts only a failed send. After "done" a further send() would create the deck a second
    // time, as send() itself refuses only while one is running.
    if (status_ != QLatin1String("error")) return;
    auto sending = send();
}

void PublicDeckResultModel::toggleShared() {
    // Changes the local choice alone; openCreatePublicDeckResult() sends it after the sheet
    // closes. In an update created_ stays empty, so the toggle has no effect.
    if (!created_) return;
    isShared_ = !isShared_;
    emit changed();
}

void PublicDeckResultModel::share() {
    // A new deck has no id until its creation succeeds, so sharing does nothing before that; an
    // updated deck has its id from the start.
    const QString id = created_ ? created_->id : update_ ? update_->deckId : QString();
    if (id.isEmpty()) return;
    [](QString id) -> QCoro::Task<void> {
        try {
            auto sharing = sharePublicDeck(id);
            co_await std::move(sharing);
        } catch (const std::exception& e) {
            sheetsLog().error(QStringLiteral("Sharing a deck failed"), LogError(e));
        }
    }(id);
}

std::optional<bool> PublicDeckResultModel::visibilityChangeOnClose() const {
    // Compares the final choice with the created deck, not the number of toggles: for a private
    // deck one toggle returns true, and two toggles return nullopt.
    if (!created_ || isShared_ == created_->isPublic) return std::nullopt;
    return isShared_;
}

QVariant PublicDeckResultModel::draft() const {
    // The variant holds the exact model type, which is what the editor's setDraft() tests to
    // choose between create and update.
    if (update_) return QVariant::fromValue(*update_);
    if (create_) return QVariant::fromValue(*create_);
    return {};
}

namespace {
// Back to the editor with the draft of a failed send.
void reopenEditor(const QVariant& draft, const QString& deckId) {
    QVariantMap query;
    // Without the query key the editor opens in create mode.
    if (!deckId.isEmpty()) query.insert(QStringLiteral("deckId"), deckId);
    appNavigationPod().pushNamed(QStringLiteral("newPublicDeck"), query, draft);
}
}  // namespace

QCoro::Task<void> openCreatePublicDeckResult(CreatePublicDeckModel model) {
    auto* result = new PublicDeckResultModel(std::move(model));
    // Sending starts before the sheet is shown and is not awaited. The function ends with the
    // sheet, not with the request; if the user closes it earlier, created() is still empty and no
    // visibility change follows.
    auto sending = result->send();
    PageScreen screen{deckSheetUrl("CreatePublicDeckSuccessModal.qml"),
                      {{QStringLiteral("model"), QVariant::fromValue(static_cast<QObject*>(result))}}};
    auto showing = appNavigationPod().openDynamicHeightModal(std::move(screen), ModalRouteName::publicDeckCreateSuccess);
    const QVariant closedWith = co_await std::move(showing);
    if (const auto visibility = result->visibilityChangeOnClose()) {
        // Not awaited by the user: the change is logged by its action when it fails.
        [](QString id, bool isPublic) -> QCoro::Task<void> {
            try {
                auto setting = setPublicDeckPublicAvailability(id, isPublic);
                co_await std::move(setting);
            } catch (const std::exception&) {
            }
        }(result->created()->id, *visibility);
    }
    // The draft is read before the model is released, and the empty id brings the user back to a
    // new deck.
    if (closedWith.toString() == QLatin1String("editor")) reopenEditor(result->draft(), {});
    result->deleteLater();
}

QCoro::Task<void> openUpdatePublicDeckResult(UpdatePublicDeckModel model) {
    // Copied first, because the model is moved away on the next line and the id is needed to
    // reopen the editor. Visibility needs no separate request here, as the update model carries
    // it.
    const QString deckId = model.deckId;
    auto* result = new PublicDeckResultModel(std::move(model));
    auto sending = result->send();
    PageScreen screen{deckSheetUrl("UpdatePublicDeckSuccessModal.qml"),
                      {{QStringLiteral("model"), QVariant::fromValue(static_cast<QObject*>(result))}}};
    auto showing = appNavigationPod().openDynamicHeightModal(std::move(screen), ModalRouteName::publicDeckUpdateSuccess);
    const QVariant closedWith = co_await std::move(showing);
    if (closedWith.toString() == QLatin1String("editor")) reopenEditor(result->draft(), deckId);
    result->deleteLater();
}

void PublicDeckDeleteModel::confirm() {
    [](PublicDeckDeleteModel* self) -> QCoro::Task<void> {
        auto deleting = self->confirmAsync();
        co_await std::move(deleting);
    }(this);
}

QCoro::Task<bool> PublicDeckDeleteModel::confirmAsync() {
    // A repeated call during a running deletion returns false, meaning this call deleted nothing;
    // the first one still reports its own result.
    if (isLoading_) co_return false;
    QPointer<PublicDeckDeleteModel> self(this);
    isLoading_ = true;
    // Clears the previous failure, so a new attempt shows as loading without the old error.
    failed_ = false;
    emit changed();
    bool ok = true;
    try {
        auto deleting = deletePublicDeck(deckId_);
        co_await std::move(deleting);
    } catch (const std::exception& e) {
        ok = false;
        sheetsLog().error(QStringLiteral("Deleting a deck failed"), LogError(e));
    }
    if (!self) co_return ok;
    isLoading_ = false;
    failed_ = !ok;
    emit changed();
    // Emitted after the state is final and only on success; a failure leaves the model ready for
    // another confirm().
    if (ok) emit deleted();
    co_return ok;
}

QCoro::Task<bool> openDeletePublicDeckConfirmation(QString deckId) {
    auto* model = new PublicDeckDeleteModel(std::move(deckId));
    PageScreen screen{deckSheetUrl("DeletePublicDeckConfirmationModal.qml"),
                      {{QStringLiteral("model"), QVariant::fromValue(static_cast<QObject*>(model))}}};
    auto showing = appNavigationPod().openDynamicHeightModal(std::move(screen), ModalRouteName::publicDeckDelete);
    const QVariant closedWith = co_await std::move(showing);
    model->deleteLater();
    // Any other closing value, or none, counts as not deleted, so the caller keeps the editor
    // open.
    co_return closedWith.toString() == QLatin1String("deleted");
}

// ---- the list chooser and the picker ----

PublicDeckChooseGroupModel::PublicDeckChooseGroupModel(QObject* parent) : QObject(parent) {
    guarded(sheetsLog(), QStringLiteral("Listing the word lists"), [this] {
        // The callback holds a QPointer instead of this, so lists that arrive after the chooser is
        // gone are dropped.
        QPointer<PublicDeckChooseGroupModel> self(this);
        auto listening = wordListsServicePod().listenWordListsForUser(this, [self](std::vector<WordList> lists) {
            if (self) self->setLists(std::move(lists));
        });
    });
}

// Replaces the whole content, so it can run again with newer lists. Empty lists are left out, and
// an index counts only those kept: of lists with 4, 0 and 2 words, the third gets index 1.
void PublicDeckChooseGroupModel::setLists(std::vector<WordList> lists) {
    lists_.clear();
    for (auto& l : lists) {
        if (l.id == kUnsavedRecordId) {
            // "All words": the terms of the current course.
            l.words.clear();
            // Null entries of the current deck are skipped, and the words are copied, so the
            // chooser does not depend on later changes to the deck.
            for (const auto& t : wordsServicePod().currentDeck())
                if (t) l.words.push_back(*t);
        }
        if (!l.words.empty()) lists_.push_back(std::move(l));
    }
    // Set even when no list was kept, which separates "data" with nothing to show from "loading".
    loaded_ = true;
    emit changed();
}

QVariantList PublicDeckChooseGroupModel::lists() const {
    QVariantList out;
    for (std::size_t i = 0; i < lists_.size(); ++i)
        out << QVariantMap{{QStringLiteral("index"), static_cast<int>(i)},
                           {QStringLiteral("name"), lists_[i].wordListName},
                           {QStringLiteral("count"), static_cast<int>(lists_[i].words.size())}};
    return out;
}

std::vector<WordIsar> PublicDeckChooseGroupModel::termsOf(int index) const {
    if (index < 0 || index >= static_cast<int>(lists_.size())) return {};
    return lists_[static_cast<std::size_t>(index)].words;
}

QString PublicDeckChooseGroupModel::nameOf(int index) const {
    if (index < 0 || index >= static_cast<int>(lists_.size())) return {};
    return lists_[static_cast<std::size_t>(index)].wordListName;
}

PublicDeckPickFromGroupModel::PublicDeckPickFromGroupModel(QString listName, std::vector<WordIsar> terms, QObject* parent)
    : QObject(parent), listName_(std::move(listName)), terms_(std::move(terms)) {}

QVariantList PublicDeckPickFromGroupModel::terms() const {
    QVariantList out;
    for (std::size_t i = 0; i < terms_.size(); ++i) {
        QVariantMap m = termMap(terms_[i]);
        // The mark is looked up in chosen_ for each term, since chosen_ is the sole record of the
        // selection.
        m.insert(QStringLiteral("chosen"), std::find(chosen_.begin(), chosen_.end(), static_cast<int>(i)) != chosen_.end());
        out << m;
    }
    return out;
}

void PublicDeckPickFromGroupModel::toggle(int index) {
    if (index < 0 || index >= static_cast<int>(terms_.size())) return;
    // chosen_ holds each index at most once, in order of choosing. Toggling 2, 0, 2 leaves just 0,
    // and choosing 2 again puts it last.
    const auto it = std::find(chosen_.begin(), chosen_.end(), index);
    if (it != chosen_.end()) chosen_.erase(it);
    else chosen_.push_back(index);
    emit changed();
}

void PublicDeckPickFromGroupModel::toggleAll() {
    // Comparing sizes is enough because chosen_ has no duplicates and no index out of range.
    if (chosen_.size() == terms_.size()) {
        chosen_.clear();
    } else {
        // A partial selection is dropped before filling, so the order becomes that of the list:
        // with three terms, a selection of 2 turns into 0, 1, 2.
        chosen_.clear();
        for (std::size_t i = 0; i < terms_.size(); ++i) chosen_.push_back(static_cast<int>(i));
    }
    emit changed();
}

QVariantList PublicDeckPickFromGroupModel::chosenMaps() const {
    QVariantList out;
    // No range check is needed: toggle() and toggleAll() store valid indices only, and terms_ does
    // not change after construction.
    for (const int i : chosen_) out << termMap(terms_[static_cast<std::size_t>(i)]);
    return out;
}

// ---- the typed term ----

PublicDeckCreateTermModel::PublicDeckCreateTermModel(QObject* parent) : QObject(parent) {
    for (FormControl* c : {&text_, &translation_, &example_}) {
        // Set before connecting, so the initial value does not trigger changed(). Later edits of
        // any control do, which makes canSave be read again.
        c->setValue(QStringLiteral(""));
        connect(c, &FormControl::valueChanged, this, &PublicDeckCreateTermModel::changed);
    }
}

bool PublicDeckCreateTermModel::canSave() const {
    // Trimming serves this test only: a text of spaces blocks saving, while result() passes on the
    // values with their spaces.
    return !text_.value().trimmed().isEmpty() && !translation_.value().trimmed().isEmpty();
}

QVariantList PublicDeckCreateTermModel::result() const {
    // Gives neither "english" nor "id", so draftTermsFromMaps() makes it a new term with an empty
    // English text. canSave() is not consulted here.
    return {QVariantMap{{QStringLiteral("text"), text_.value()},
                        {QStringLiteral("translation"), translation_.value()},
                        {QStringLiteral("example"), example_.value()}}};
}

}  // namespace tavirol
