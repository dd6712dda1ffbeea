/*
 * Runs the page that shows the words of a photo and reports how the user left it. The page model
 * first waits for the known words and then creates the list controller, whose state changes it
 * passes on as its own. Toggling, opening an editor and adding a word do nothing until that
 * controller exists or while a save runs. Saving commits the open edit, waits for running lookups,
 * turns the ticked rows into records, stores them, and closes the page with an outcome string that
 * the opener converts back. A small second model offers the word lists that can receive the words.
 */
#include "features/term_addition/photo_list_screen.h"

#include "core/navigation/app_navigation.h"
#include "services/firebase/analytics_service.h"
#include "shared/components/toast_service.h"
#include "shared/services/profile_service.h"
#include "shared/services/word_lists_service.h"

#include <QCoroSignal>
#include <QPointer>

namespace tavirol {

namespace {
const QString kPageName = QStringLiteral("termAdditionPhotoList");
const QUrl kPageUrl(QStringLiteral("qrc:/Tavirol/features/term_addition/TermAdditionPhotoListScreen.qml"));
const QUrl kTargetSheetUrl(QStringLiteral("qrc:/Tavirol/features/term_addition/TermAdditionPhotoListTargetSheet.qml"));
constexpr std::size_t kMaxDetailIds = 100;
}  // namespace

// These strings carry the outcome through the navigation result, and photoListOutcomeFrom compares
// against them, so both directions stay in step.
QString toString(TermAdditionPhotoListOutcome outcome) {
    switch (outcome) {
        case TermAdditionPhotoListOutcome::added: return QStringLiteral("added");
        case TermAdditionPhotoListOutcome::closed: return QStringLiteral("closed");
        case TermAdditionPhotoListOutcome::newPhoto: return QStringLiteral("newPhoto");
    }
    return {};
}

// A page closed without a result gives an empty text, which matches no outcome and so answers
// none.
std::optional<TermAdditionPhotoListOutcome> photoListOutcomeFrom(const QVariant& value) {
    const QString text = value.toString();
    for (auto o : {TermAdditionPhotoListOutcome::added, TermAdditionPhotoListOutcome::closed,
                   TermAdditionPhotoListOutcome::newPhoto})
        if (toString(o) == text) return o;
    return std::nullopt;
}

QCoro::Task<std::optional<TermAdditionPhotoListOutcome>> openPhotoListScreen(PhotoListPageParams params) {
    // The page opens after this report has completed, and a failed report is ignored so that it
    // cannot keep the page from opening.
    auto reporting = analyticsServicePod().logScreen(kPageName);
    try {
        co_await reporting;
    } catch (...) {
    }
    auto navigation = appNavigationPod.get();
    auto showing = navigation->showPage(
        kPageName, PageScreen{kPageUrl, {{QStringLiteral("params"), QVariant::fromValue(std::move(params))}}},
        transitionStyle(AppPageTransition::slideUp));
    const QVariant result = co_await showing;
    co_return photoListOutcomeFrom(result);
}

std::vector<WordList> photoListTargetChoices(const std::vector<WordList>& lists) {
    std::vector<WordList> out;
    for (const auto& l : lists) {
        // Leaves out lists not yet stored, which have no id to save to, and public decks.
        if (l.id == kUnsavedRecordId || l.source == WordListSource::publicDeck) continue;
        // Of the permanent groups only the one named "Favorites" can be chosen.
        if (WordList::isPermanentGroup(l) && l.wordListName != QStringLiteral("Favorites")) continue;
        out.push_back(l);
    }
    return out;
}

// ---- the page --------------------------------------------------------------------------

TermAdditionPhotoListScreenModel::TermAdditionPhotoListScreenModel(QObject* parent) : QObject(parent) {}

TermAdditionPhotoListScreenModel::~TermAdditionPhotoListScreenModel() {
    *alive_ = false;
    // The controller has its own flag for its lookups, so both have to be told.
    if (list_) list_->dispose();
}

void TermAdditionPhotoListScreenModel::setParams(const QVariant& params) {
    params_ = params;
    // Params of another type are stored but start nothing.
    if (params.canConvert<PhotoListPageParams>()) start(params.value<PhotoListPageParams>());
    emit changed();
}

void TermAdditionPhotoListScreenModel::setPageKey(int key) {
    if (pageKey_ == key) return;
    pageKey_ = key;
    emit changed();
}

QCoro::Task<void> TermAdditionPhotoListScreenModel::start(PhotoListPageParams params) {
    // Only the first params take effect; setting them again does not rebuild the list or lose the
    // user's edits.
    if (started_) co_return;
    started_ = true;
    start_ = std::move(params);
    // Read once, so the lookups and the saved records of this page use the same pair even if the
    // user's languages change meanwhile.
    pair_ = currentLanguagePairProvider().value();
    const auto alive = alive_;
    // Stays empty when reading fails: the page still opens, with no word marked as already known.
    PhotoListKnownWords known;
    try {
        auto reading = photoListKnownWordsProvider().call();
        known = co_await reading;
    } catch (const std::exception& e) {
        log_.warning(QStringLiteral("Could not read the known words"), e);
    }
    if (!*alive) co_return;
    const QString origin = LocaleX::fullLanguageCode(pair_.originLanguage);
    const QString translation = LocaleX::fullLanguageCode(pair_.translationLanguage);
    const bool reversed = start_.reversed;
    // The controller takes the language of the words first, then that of the meanings. With origin
    // German and translation English, a reversed list holds English words with German meanings, so
    // the two codes swap.
    list_ = std::make_unique<PhotoListController>(isKnownFrom(std::move(known), reversed), reversed ? translation : origin,
                                                  reversed ? origin : translation, reversed,
                                                  photoListTranslatorProvider().call, start_.words);
    connect(list_.get(), &PhotoListController::stateChanged, this, &TermAdditionPhotoListScreenModel::changed);
    emit changed();
}

QString TermAdditionPhotoListScreenModel::photoUrl() const {
    if (!start_.photo) return {};
    // The picture travels inside the URL itself, so no file has to exist for the page to show it.
    return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(start_.photo->toBase64());
}

QVariantList TermAdditionPhotoListScreenModel::rows() const {
    QVariantList out;
    if (!list_) return out;
    const auto& s = list_->state();
    for (const auto& r : s.rows) {
        QString subtitle;
        // The first match wins: a doubtful reading without a meaning is shown as "misread", not
        // "noMeaning", since the text has to be settled first.
        if (r.unsure) subtitle = QStringLiteral("misread");
        else if (r.meaningState == PhotoListMeaning::notFound) subtitle = QStringLiteral("noMeaning");
        else if (r.meaningState == PhotoListMeaning::finding) subtitle = QStringLiteral("finding");
        else if (r.already) subtitle = QStringLiteral("already");
        else subtitle = QStringLiteral("meaning");
        // A row is inert when it is a known word exactly as the photo had it. A known word the
        // user typed or corrected is not inert. With no edit open, the comparison for editing is
        // false for every row.
        out.push_back(QVariantMap{
            {QStringLiteral("rowId"), r.id},
            {QStringLiteral("text"), r.text},
            {QStringLiteral("meaning"), r.meaning},
            {QStringLiteral("subtitle"), subtitle},
            {QStringLiteral("printedMeaning"), r.printedMeaning},
            {QStringLiteral("byHand"), !r.photoText.has_value()},
            {QStringLiteral("photoText"), r.photoText.value_or(QString())},
            {QStringLiteral("ticked"), r.ticked},
            {QStringLiteral("already"), r.already},
            {QStringLiteral("canTick"), r.canTick()},
            {QStringLiteral("inert"), r.already && r.photoText.has_value() && !r.fixed()},
            {QStringLiteral("editing"), s.editingId == r.id},
        });
    }
    return out;
}

void TermAdditionPhotoListScreenModel::setTargetList(std::optional<WordList> list) {
    target_ = std::move(list);
    emit changed();
}

void TermAdditionPhotoListScreenModel::toggle(int id) {
    if (list_ && !saving_) list_->toggle(id);
}

void TermAdditionPhotoListScreenModel::toggleAll() {
    if (list_ && !saving_) list_->toggleAll();
}

void TermAdditionPhotoListScreenModel::finishCurrentEdit() {
    // Relies on editorText_ holding the text of the row being edited, which is why opening an
    // editor sets it.
    if (!list_ || !list_->state().editingId) return;
    // The lookup this may start is not waited for.
    list_->finishEditing(*list_->state().editingId, editorText_);
}

void TermAdditionPhotoListScreenModel::edit(int id) {
    if (!list_ || saving_ || list_->state().editingId == id) return;
    // Must come before startEditing, which closes the previous edit without storing what was typed
    // in it.
    finishCurrentEdit();
    list_->startEditing(id);
    if (const auto* row = list_->state().row(id)) {
        // Starting from the row's own text means that finishing without typing is seen as
        // unchanged and does not replace the word.
        editorText_ = row->text;
        emit editorOpened(row->text);
    }
}

void TermAdditionPhotoListScreenModel::addMissedWord() {
    if (!list_ || saving_) return;
    finishCurrentEdit();
    list_->addMissedWord();
    // Without this the previous row's text would be committed to the new row if the user typed
    // nothing; empty text removes the row instead.
    editorText_.clear();
    emit editorOpened(QString());
}

void TermAdditionPhotoListScreenModel::finishEditing(const QString& text) {
    editorText_ = text;
    finishCurrentEdit();
}

void TermAdditionPhotoListScreenModel::pickTarget() {
    finishCurrentEdit();
    chooseTarget();
}

QCoro::Task<void> TermAdditionPhotoListScreenModel::chooseTarget() {
    const auto alive = alive_;
    // A negative id stands for no list, both in what the sheet is told and in what it answers.
    const qint64 current = target_ ? target_->id : -1;
    auto opening = appNavigationPod().openDynamicHeightModal(
        PageScreen{kTargetSheetUrl, {{QStringLiteral("currentId"), current}}}, ModalRouteName::termAdditionPhotoListTarget);
    const QVariant choice = co_await opening;
    // A sheet dismissed without a choice leaves the target as it was.
    if (!*alive || !choice.isValid() || choice.typeId() != QMetaType::QVariantMap) co_return;
    const QVariantMap m = choice.toMap();
    const qint64 id = m.value(QStringLiteral("id")).toLongLong();
    if (id < 0) {
        setTargetList(std::nullopt);
        co_return;
    }
    // Only the id and the name are filled in; saving needs just the id.
    WordList chosen;
    chosen.id = id;
    chosen.wordListName = m.value(QStringLiteral("name")).toString();
    setTargetList(std::move(chosen));
}

void TermAdditionPhotoListScreenModel::save() { add(); }

void TermAdditionPhotoListScreenModel::closeWith(TermAdditionPhotoListOutcome outcome) {
    emit closing(toString(outcome));
    // A page key of 0 means none was set, so only the signal above is sent.
    if (pageKey_ != 0) appNavigationPod().closePage(pageKey_, toString(outcome));
}

void TermAdditionPhotoListScreenModel::close() { closeWith(TermAdditionPhotoListOutcome::closed); }

void TermAdditionPhotoListScreenModel::newPhoto() {
    // Ignored during a save, unlike close, which stays available.
    if (!saving_) closeWith(TermAdditionPhotoListOutcome::newPhoto);
}

QCoro::Task<void> TermAdditionPhotoListScreenModel::add() {
    if (saving_ || !list_) co_return;
    // Comes first so that a word still in the editor is part of the save; the lookup it may start
    // is waited for below.
    finishCurrentEdit();
    // Blocks a second save and further changes to the rows from here until the save fails or finds
    // nothing to do.
    saving_ = true;
    emit changed();
    const auto alive = alive_;
    // The page can be destroyed while lookups are awaited, so the controller is held by a pointer
    // that turns null with it.
    QPointer<PhotoListController> list(list_.get());
    while (*alive && list && list->state().isFinding()) co_await qCoro(list.data(), &PhotoListController::stateChanged);
    if (!*alive || !list) co_return;
    // Read only after the lookups have ended, because a corrected word gets its tick when its
    // meaning arrives.
    const auto ticked = list->state().ticked();
    if (ticked.empty()) {
        saving_ = false;
        emit changed();
        co_return;
    }
    auto building = wordsToSave(ticked);
    auto records = co_await building;
    if (!*alive) co_return;
    // Copied to a local because the callbacks run after a wait, when the model and its start_ may
    // be gone.
    const auto onSuccess = start_.onSuccess;
    try {
        auto saving = photoListSaverProvider().call(std::move(records), target_ ? std::optional(target_->id) : std::nullopt);
        const std::vector<WordRef> saved = co_await saving;
        // Sends an empty result down the same path as an exception: the page stays open and the
        // error toast appears.
        if (saved.empty()) throw AppError(QStringLiteral("No words saved"));
        if (onSuccess) {
            for (const auto& term : saved) {
                auto calling = onSuccess(term);
                co_await calling;
            }
        }
        // The callbacks run even when the page has gone; only closing needs it.
        if (*alive) closeWith(TermAdditionPhotoListOutcome::added);
    } catch (const std::exception& e) {
        if (!*alive) co_return;
        log_.warning(QStringLiteral("Could not save the photo words"), e);
        // Unlocks the page with its rows intact, so the user can try again.
        saving_ = false;
        emit changed();
        toastServicePod().showTranslatedErrorToast(QStringLiteral("common.errors.unknown"));
    }
}

QCoro::Task<std::vector<PhotoListSaveRecord>> TermAdditionPhotoListScreenModel::wordsToSave(std::vector<PhotoListRow> ticked) {
    std::vector<std::int64_t> ids;
    // Collects distinct ids in row order, so two rows of the same sense ask for it once.
    for (const auto& r : ticked)
        if (r.senseId && std::ranges::find(ids, *r.senseId) == ids.end()) ids.push_back(*r.senseId);
    std::map<std::int64_t, TermInformation> details;
    // The details source throws when given no ids, so it is not called then.
    if (!ids.empty()) {
        try {
            // With 101 distinct ids no details are fetched, and the rows are saved from their own
            // text and meaning, just as after a failed request.
            if (ids.size() > kMaxDetailIds) throw AppError(QStringLiteral("More than 100 sense ids"));
            auto fetching = photoListDictionaryWordsProvider().call(ids, pair_);
            details = co_await fetching;
        } catch (const std::exception& e) {
            log_.warning(QStringLiteral("Could not get the dictionary words"), e);
            details.clear();
        }
    }
    const bool reversed = start_.reversed;
    std::set<std::int64_t> used;
    std::vector<PhotoListSaveRecord> out;
    for (const auto& r : ticked) {
        if (r.senseId && details.contains(*r.senseId)) {
            // Two ticked rows that share sense 7 give one record, the first. Rows without details
            // are not merged this way.
            if (!used.insert(*r.senseId).second) continue;
            const TermInformation& info = details.at(*r.senseId);
            out.push_back({info.dictionaryResultId, *r.senseId, info});
            continue;
        }
        // The origin language's word goes first, so a reversed row "house" with the meaning "Haus"
        // is stored as "Haus", then "house". No remote ids are attached, even if the row had a
        // sense id.
        out.push_back({std::nullopt, std::nullopt,
                       TermInformation::create(pair_.originLanguage.languageCode, reversed ? r.meaning : r.text,
                                               reversed ? r.text : r.meaning,
                                               pair_.translationLanguage.languageCode)});
    }
    co_return out;
}

// ---- the target sheet -------------------------------------------------------------------

PhotoListTargetSheetModel::PhotoListTargetSheetModel(QObject* parent) : QObject(parent) {
    // The callback may arrive after the sheet has closed, so it checks this pointer before using
    // the model.
    QPointer<PhotoListTargetSheetModel> self(this);
    try {
        wordListsServicePod().listenWordListsForUser(this, [self](std::vector<WordList> lists) {
            if (self) self->setLists(lists);
        });
    } catch (const std::exception&) {
        // Without the lists only "all words" is offered.
    }
}

void PhotoListTargetSheetModel::setLists(const std::vector<WordList>& lists) {
    // Each delivery replaces the whole choice, so lists deleted meanwhile disappear.
    lists_.clear();
    for (const auto& l : photoListTargetChoices(lists))
        lists_.push_back(QVariantMap{{QStringLiteral("listId"), QVariant::fromValue<qint64>(l.id)},
                                     {QStringLiteral("name"), l.wordListName}});
    emit changed();
}

}  // namespace tavirol
