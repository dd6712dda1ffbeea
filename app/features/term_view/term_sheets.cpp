/*
 * Hands what a caller wants shown to a QML sheet and drives the model behind it. The opening
 * functions fill a TermSheetRequest, park it in TermSheetRequests and open a screen with its
 * integer key, by which the model there takes it out. The lookup model then redraws on stream
 * updates, while the stored-details model finds the saved term first and completes the record
 * second. Both need their request before start(), which component completion calls.
 */
#include "features/term_view/term_sheets.h"

#include "api/dictionaries/dictionaries_api.h"
#include "core/navigation/app_navigation.h"
#include "services/logger/logger_service.h"
#include "shared/services/profile_service.h"
#include "shared/services/remote_dictionary_identity.h"
#include "shared/services/term_information/term_information_enhancement.h"
#include "shared/services/words_service.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

namespace tavirol {

namespace {
// Waits for the record's shared completion; true when it completed the record.
class SharedTermInformationCompletion final : public TermInformationCompletion {
public:
    // The local pointer keeps the enhancement alive across the waits. A statusChanged signal need
    // not be the last one, so isDone() is tested again after each; a record already done returns
    // without waiting.
    QCoro::Task<bool> complete(std::shared_ptr<TermInformation> record) override {
        auto enhancement = singleTermInformationEnchancingProvider(record);
        while (!enhancement->isDone()) {
            auto changed = qCoro(enhancement.get(), &TermInformationEnhancement::statusChanged);
            co_await changed;
        }
        co_return enhancement->status() == AsynchorousActionStatus::completed;
    }
};
}  // namespace

const Pod<TermInformationCompletion> termInformationCompletionPod(
    [] { return std::make_shared<SharedTermInformationCompletion>(); });
const Pod<TermSheetRequests> termSheetRequestsPod([] { return std::make_shared<TermSheetRequests>(); });

namespace {

const DevLogger& termSheetsLog() {
    static const DevLogger l(QStringLiteral("term-sheets"));
    return l;
}

// value() can throw; nullopt then lets the plain grid be built without a locale instead of failing
// the sheet.
std::optional<LocaleCode> originLocale() {
    try {
        return currentLanguagePairProvider().value().originLanguage;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

// last_ is raised before use, so the first key is 1 and the next 2. The models' initial requestKey
// of 0 therefore matches no request.
int TermSheetRequests::put(TermSheetRequest request) {
    requests_[++last_] = std::move(request);
    return last_;
}

// Removes the request it returns, so a second take with the same key gives nullopt. The value is
// moved out before erase, which destroys the entry.
std::optional<TermSheetRequest> TermSheetRequests::take(int key) {
    auto it = requests_.find(key);
    if (it == requests_.end()) return std::nullopt;
    auto r = std::move(it->second);
    requests_.erase(it);
    return r;
}

// ---- TermAlternativeCard ------------------------------------------------------------------

TermAlternativeCard::TermAlternativeCard(const TermInformation& record, bool isLoading, OnSuccessAddition onAdded,
                                         QObject* parent)
    : QObject(parent), key_(TermViewGrids::cardKey(record)) {
    grid_.setData(TermViewGridData::asAlternativeForTranslationTermInformation(record, isLoading));
    button_.setColor(TermInDeckStateButtonColor::tertiary);
    button_.setOnAdded(std::move(onAdded));
    button_.setEntry(record);
}

// ---- TermViewSheetModel -------------------------------------------------------------------

TermViewSheetModel::TermViewSheetModel(QObject* parent) : QObject(parent) {
    button_.setOnAdded([this](const WordIsar& term) { added(term); });
}

// A key without a waiting request leaves request_ as it is, so text set earlier through setText()
// stays.
void TermViewSheetModel::setRequestKey(int key) {
    requestKey_ = key;
    if (auto r = termSheetRequestsPod().take(key)) request_ = std::move(*r);
    emit changed();
}

void TermViewSheetModel::setText(const QString& text) {
    request_.text = text;
    emit changed();
}

void TermViewSheetModel::setRequest(TermSheetRequest request) {
    request_ = std::move(request);
    emit changed();
}

void TermViewSheetModel::added(const WordIsar& term) {
    if (request_.onSuccessAddition) request_.onSuccessAddition(term);
}

void TermViewSheetModel::showPlainGrid(bool loading) {
    grid_.setData(TermViewGridData::fromText(loading, originLocale(), request_.text, request_.translation.value_or(QString()),
                                             request_.lexicalCategory.value_or(TermLexicalCategory::unknown)));
}

// Does nothing once a stream is held. Empty text or a throwing watch() leaves stream_ null, so a
// later call can try again; the plain grid set first remains the content meanwhile.
void TermViewSheetModel::start() {
    if (stream_) return;
    showPlainGrid(false);
    TermLookupRequest request;
    request.text = request_.text.trimmed();
    request.translation = request_.translation.value_or(QString());
    request.lexicalCategory = request_.lexicalCategory;
    if (request.text.isEmpty()) return;
    try {
        stream_ = getOrGenerateTermInformationProvider().watch(request);
    } catch (const std::exception& e) {
        termSheetsLog().error(QStringLiteral("The lookup could not start"), e);
        return;
    }
    connect(stream_.get(), &TermLookupStream::updated, this, &TermViewSheetModel::apply);
    // The stream may hold an update from before the connection, for which no signal will come, so
    // it is applied by hand.
    if (stream_->latest()) apply(*stream_->latest());
}

// Main record and cards are replaced on completed with a bundle; other updates leave them, so an
// earlier result stays on screen during a new fetch or after a failure. The validation message, in
// contrast, is cleared by each update.
void TermViewSheetModel::apply(const TermLookupUpdate& update) {
    fetching_ = update.status == AsynchorousActionStatus::fetching;
    validationTitle_.clear();
    validationDescription_.clear();
    if (update.status == AsynchorousActionStatus::validationError && update.validationError) {
        const auto message = localizeDictionaryValidationError(*update.validationError);
        validationTitle_ = message.title;
        validationDescription_ = message.description;
    }
    if (update.status == AsynchorousActionStatus::completed && update.bundle) {
        main_ = update.bundle->main;
        cards_.clear();
        const auto onAdded = [self = QPointer(this)](const WordIsar& term) {
            if (self) self->added(term);
        };
        for (const auto& alternative : update.bundle->alternatives)
            cards_.push_back(std::make_unique<TermAlternativeCard>(alternative, false, onAdded, nullptr));
    }
    if (main_) {
        grid_.setData(TermViewGridData::fromTermInformation(*main_));
        button_.setEntry(*main_);
    } else {
        showPlainGrid(fetching_);
    }
    emit changed();
}

// With a known category and no cards, the block shows while fetching_ is true and disappears once
// the fetch ends. An unknown category hides it even when there are cards.
bool TermViewSheetModel::showAlternativesBlock() const {
    return main_ && main_->lexicalCategory != TermLexicalCategory::unknown && (fetching_ || !cards_.empty());
}

QVariantList TermViewSheetModel::alternatives() const {
    QVariantList out;
    for (const auto& c : cards_) out << QVariant::fromValue(static_cast<QObject*>(c.get()));
    return out;
}

// An empty key is ignored, so a selection can move to another card but not be cleared here.
void TermViewSheetModel::selectCard(const QString& key) {
    if (key.isEmpty() || key == selectedKey_) return;
    selectedKey_ = key;
    emit changed();
}

WordReportTarget TermViewSheetModel::reportTarget() const {
    if (main_) return WordReportTarget::fromTermInformation(*main_);
    WordReportTarget target;
    target.word = request_.text;
    target.translation = request_.translation.value_or(QString());
    // Reading the pair comes last, so if it throws, the word and translation are still returned
    // and the language fields keep their defaults.
    try {
        const LanguagePair pair = currentLanguagePairProvider().value();
        target.language = LocaleX::fullLanguageCode(pair.originLanguage);
        target.translationLanguage = LocaleX::fullLanguageCode(pair.translationLanguage);
    } catch (const std::exception& e) {
        termSheetsLog().error(QStringLiteral("The language pair could not be read"), e);
    }
    return target;
}

void TermViewSheetModel::openReport() { openWordReportSheetIfAllowed(reportTarget()); }

// ---- TermInformationViewSheetModel -------------------------------------------------------

TermInformationViewSheetModel::TermInformationViewSheetModel(QObject* parent) : QObject(parent) {
    button_.setOnAdded([this](const WordIsar& term) {
        if (request_.onSuccessAddition) request_.onSuccessAddition(term);
    });
}

void TermInformationViewSheetModel::setRequestKey(int key) {
    requestKey_ = key;
    if (auto r = termSheetRequestsPod().take(key)) setRequest(std::move(*r));
    emit changed();
}

// Creates information_ even when the request carries none, so the methods that test the pointer go
// on after this call. The dictionary ids must be filled in before rebuild(), which passes the
// record to the grid and button.
void TermInformationViewSheetModel::setRequest(TermSheetRequest request) {
    request_ = std::move(request);
    information_ = std::make_shared<TermInformation>(request_.information.value_or(TermInformation{}));
    term_ = request_.term;
    if (term_) hydrateTermInformationDictionaryIdsFromWord(*term_, *information_);
    rebuild();
}

// The saved term's own information wins over the sheet's copy. Without it information_ is
// dereferenced, so callers test that pointer first. The result refers into a member and must be
// copied before that changes.
const TermInformation& TermInformationViewSheetModel::activeInformation() const {
    if (term_ && term_->information) return *term_->information;
    return *information_;
}

void TermInformationViewSheetModel::rebuild() {
    if (!information_) return;
    if (term_) {
        std::optional<TermInformation> linked;
        if (term_->information) linked = *term_->information;
        grid_.setData(TermViewGridData::fromTerm(*term_, linked, completing_));
    } else {
        grid_.setData(TermViewGridData::fromTermInformation(*information_, completing_));
    }
    button_.setEntry(activeInformation());
    emit changed();
}

void TermInformationViewSheetModel::openReport() { openWordReportSheetIfAllowed(reportTarget()); }

void TermInformationViewSheetModel::componentComplete() {
    // QCoro tasks start at once and keep running after the Task object is dropped, so nothing has
    // to hold it.
    auto running = start();
    Q_UNUSED(running);
}

// The term is looked for first because completeDetails() works on activeInformation(), which a
// found term can change. The model may be destroyed during the wait, hence the test of self.
QCoro::Task<void> TermInformationViewSheetModel::start() {
    QPointer<TermInformationViewSheetModel> self(this);
    auto load = loadTerm();
    co_await load;
    if (!self) co_return;
    auto complete = self->completeDetails();
    co_await complete;
}

// A term given in the request skips the search. No match or an error leaves the sheet on
// information_, and start() goes on to completion either way.
QCoro::Task<void> TermInformationViewSheetModel::loadTerm() {
    if (term_ || !information_) co_return;
    QPointer<TermInformationViewSheetModel> self(this);
    try {
        auto find = wordsServicePod().getTermForInformation(*information_);
        std::optional<WordIsar> found = co_await find;
        if (!self || !found) co_return;
        hydrateTermInformationDictionaryIdsFromWord(*found, *self->information_);
        self->term_ = std::move(found);
        self->rebuild();
    } catch (const std::exception& e) {
        termSheetsLog().error(QStringLiteral("Looking for the saved term failed"), e);
    }
}

// Completes a copy, so the shown record stays unchanged until the work is done, and the shared
// pointer keeps the copy alive if the sheet closes. A throw leaves changedRecord false, which
// discards the copy while completing_ is still lowered.
QCoro::Task<void> TermInformationViewSheetModel::completeDetails() {
    if (!information_ || !TermInformationCompleteness::needsEnhancement(activeInformation())) co_return;
    QPointer<TermInformationViewSheetModel> self(this);
    std::shared_ptr<TermInformation> record = std::make_shared<TermInformation>(activeInformation());
    completing_ = true;
    rebuild();
    bool changedRecord = false;
    try {
        auto complete = termInformationCompletionPod().complete(record);
        changedRecord = co_await complete;
    } catch (const std::exception& e) {
        // The stored details stay on screen, without placeholders.
        termSheetsLog().warning(QStringLiteral("Completing the term's details failed"), e);
    }
    if (!self) co_return;
    self->completing_ = false;
    // Both places need the result: activeInformation() prefers the term's own information, so
    // updating information_ alone would leave the old details showing. A term that had none gains
    // it here.
    if (changedRecord) {
        *self->information_ = *record;
        if (self->term_) self->term_->information = *record;
    }
    self->rebuild();
}

// ---- opening ----------------------------------------------------------------------------

namespace {

// The screen gets just the key, so the request must be put before this call. The opening is not
// awaited; the catch handles what the call itself throws, not a later failure.
void openSheetScreen(const QString& file, int key) {
    FlexibleSheetOptions options;
    options.initHeight = 0.7;
    options.maxHeight = 0.9;
    PageScreen screen{QUrl(QStringLiteral("qrc:/Tavirol/features/term_view/") + file),
                      {{QStringLiteral("requestKey"), key}}};
    try {
        auto open = appNavigationPod().openFlexibleBottomSheet(std::move(screen), ModalRouteName::termView, options);
        Q_UNUSED(open);
    } catch (const std::exception& e) {
        termSheetsLog().error(QStringLiteral("Opening the term sheet failed"), e);
    }
}

}  // namespace

void TermSheets::openSheet(const QString& text, OnSuccessAddition onSuccessAddition) {
    TermSheetRequest r;
    r.text = text;
    r.onSuccessAddition = std::move(onSuccessAddition);
    openSheetScreen(QStringLiteral("TermViewSheet.qml"), termSheetRequestsPod().put(std::move(r)));
}

void TermSheets::openSheetForInformation(const TermInformation& information, std::optional<WordIsar> term,
                                         OnSuccessAddition onSuccessAddition) {
    TermSheetRequest r;
    r.text = information.text;
    r.information = information;
    r.term = std::move(term);
    r.onSuccessAddition = std::move(onSuccessAddition);
    openSheetScreen(QStringLiteral("TermInformationViewSheet.qml"), termSheetRequestsPod().put(std::move(r)));
}

void TermSheets::openTermViewSheet(OpenTermViewSheetParams params) {
    auto request = openTermViewSheetProvider(std::move(params));
    Q_UNUSED(request);  // runs on by itself; it never fails
}

void TermSheets::openInformationSheet(QObject*, const WordIsar& term, const TermInformation& information,
                                      OnSuccessAddition onSuccessAddition) {
    openSheetForInformation(information, term, std::move(onSuccessAddition));
}

// A missing translation or category is left unset. The text falls back to English: with German as
// origin and a row lacking German, the English text is looked up.
void TermSheets::openSheetForDictionaryTerm(QObject*, const LanguagePair& pair, OnSuccessAddition onSuccessAddition,
                                            const DictionaryTerm& row) {
    TermSheetRequest r;
    r.text = row.getTranslationValue(pair.originLanguage.languageCode);
    if (r.text.isEmpty()) r.text = row.englishText();
    const QString translation = row.getTranslationValue(pair.translationLanguage.languageCode);
    if (!translation.isEmpty()) r.translation = translation;
    if (row.lexicalCategory() != TermLexicalCategory::unknown) r.lexicalCategory = row.lexicalCategory();
    r.onSuccessAddition = std::move(onSuccessAddition);
    openSheetScreen(QStringLiteral("TermViewSheet.qml"), termSheetRequestsPod().put(std::move(r)));
}

void TermSheets::openSheet(QObject*, OnSuccessAddition onSuccessAddition, const QString& text) {
    openSheet(text, std::move(onSuccessAddition));
}

void TermSheets::closeTermViewSheet() { appNavigationPod().pop(); }

}  // namespace tavirol
