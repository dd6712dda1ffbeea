/*
 * Turns the shared add-term state into result cards and handles what follows a save. The screen
 * model builds its cards anew on each state change; a card's add button reports the saved id,
 * which starts the opener's callback and pushes the success screen. The manual form works on the
 * same kind of state handle, reads its texts from the notifier's fields and reports its own save
 * by signal. The success model then follows the stored term by its id.
 */
#include "features/term_addition/term_addition_screen_model.h"

#include "features/word_report/word_report_sender.h"

#include "api/client_environment.h"
#include "core/navigation/app_navigation.h"
#include "platform/toast_presenter.h"
#include "services/firebase/remote_config.h"
#include "shared/helpers/app_haptics.h"
#include "shared/helpers/guarded.h"
#include "shared/services/feature_reveal_service.h"
#include "shared/services/profile_service.h"
#include "shared/services/text_to_speech/text_to_speech.h"
#include "shared/services/words_service.h"

namespace tavirol {

namespace {

// Keeps the first of each spelling, trimmed and compared in lower case: " Dog", "dog", "" and
// "cat" give "Dog" and "cat". The order must stay, because the caller shows the first text as the
// main translation.
std::vector<QString> collectUnique(const std::vector<QString>& texts) {
    std::vector<QString> out;
    QStringList seen;
    for (const auto& raw : texts) {
        const QString t = raw.trimmed();
        if (t.isEmpty() || seen.contains(t.toLower())) continue;
        seen << t.toLower();
        out.push_back(t);
    }
    return out;
}

QStringList toList(const std::vector<QString>& v) { return QStringList(v.begin(), v.end()); }

}  // namespace

ResolvedTranslations resolveTranslations(const std::vector<TermInformation>& alternatives, const TermInformation& main) {
    // Needs a non-empty list, since front() on an empty one is undefined; both uses below check
    // for that first. A list of a, b and c gives a as the shown text and b and c as the others.
    const auto split = [](const std::vector<QString>& all) {
        return ResolvedTranslations{all.front(), std::vector<QString>(all.begin() + 1, all.end())};
    };
    if (auto own = collectUnique(main.allTranslations()); !own.empty()) return split(own);
    for (const auto& a : alternatives)
        if (auto theirs = collectUnique(a.allTranslations()); !theirs.empty()) return split(theirs);
    // Reached when no list holds a usable text. The single translation is taken as it is, without
    // trimming.
    if (!main.translation.isEmpty()) return {main.translation, {}};
    return {};
}

QString termAdditionCardKey(const TermInformation& entry) {
    if (auto key = entry.dictionarySenseKey()) return *key;
    return QStringLiteral("term-") + QString::number(entry.id);
}

TermAdditionCardModel::TermAdditionCardModel(QString key, TermViewGridData grid, std::optional<TermInformation> entry,
                                             TermInDeckStateButtonColor color, QObject* parent)
    : QObject(parent), key_(std::move(key)), entry_(std::move(entry)) {
    grid_.setData(std::move(grid));
    // Without an entry there is nothing to save, so button_ stays null and users of addButton()
    // must expect that.
    if (!entry_) return;
    button_ = new TermInDeckStateButtonModel(this);
    button_->setColor(color);
    button_->setCheckWhenInDeck(true);
    button_->setEntry(*entry_);
    // Should the callback run after the card is gone, the QPointer reads null and no signal is
    // emitted.
    button_->setOnAdded([self = QPointer(this)](const WordIsar& term) {
        if (self) emit self->saved(term.id);
    });
}

TermAdditionScreenModel::TermAdditionScreenModel(QObject* parent)
    : QObject(parent), handle_(termAdditionStateProvider().acquire()) {
    connect(handle_.get(), &TermAdditionStateNotifier::stateChanged, this, &TermAdditionScreenModel::rebuild);
    // The signal only tells of later changes, so the first cards come from the state as it is now.
    // rebuild() leaves a main card in either of its branches, so mainCard() is not null once the
    // constructor is done.
    rebuild();
}

void TermAdditionScreenModel::setRouteExtra(const QVariant& extra) {
    if (extra.canConvert<TermSavedCallback>()) handle_->onSuccess = extra.value<TermSavedCallback>().call;
}

QVariantList TermAdditionScreenModel::alternatives() const {
    QVariantList out;
    for (auto* card : alternatives_) out << QVariant::fromValue(static_cast<QObject*>(card));
    return out;
}

// Decides visibility only: rebuild() makes a main card even when both texts are empty or an error
// is set, and this keeps it hidden then.
bool TermAdditionScreenModel::showMainCard() const {
    const auto& s = handle_->state();
    return !s.dictionaryValidationError && !s.isGenerationServiceError &&
           (!s.termText.isEmpty() || !s.termTranslation.isEmpty());
}

bool TermAdditionScreenModel::showAlternatives() const {
    const auto& s = handle_->state();
    return !s.dictionaryValidationError && !s.isGenerationServiceError && s.termInformation &&
           !alternatives_.empty();
}

bool TermAdditionScreenModel::showSkeletons() const {
    // In the alternatives' place: only once a first result is there, while the lookup goes on
    // and has brought no other meaning yet.
    const auto& s = handle_->state();
    return !s.dictionaryValidationError && !s.isGenerationServiceError && s.termInformation &&
           s.isDirectTranslationLoading && s.termAlternatives.empty();
}

bool TermAdditionScreenModel::showDisclaimer() const {
    const auto& s = handle_->state();
    return !s.dictionaryValidationError && !s.isGenerationServiceError && s.termInformation;
}

bool TermAdditionScreenModel::canReport() const {
    const auto& s = handle_->state();
    if (!s.termInformation || !remoteConfigPod.isBound()) return false;
    const auto& i = *s.termInformation;
    // The remote switch is asked last, after the pod is known to be bound and the entry has a text
    // and both languages. The false at the end is the fallback handed to guarded() for a read that
    // fails.
    return !i.text.trimmed().isEmpty() && !i.language.isEmpty() && !i.translationLanguage.isEmpty() &&
           guarded(DevLogger(QStringLiteral("TermAdditionState")), QStringLiteral("Reading the translation report switch"),
                   [] { return remoteConfigPod().isTranslationReportEnabled(); }, false);
}

// Replaces the cards instead of updating them: the properties a card gives to QML are CONSTANT, so
// a change has to arrive as a new object. cardsChanged goes out only when the main card and the
// alternatives are both complete, because bindings may read them during the signal.
void TermAdditionScreenModel::rebuild() {
    const auto& s = handle_->state();
    const bool typingMain = !handle_->typingTranslation();
    const bool loading = s.isDirectTranslationLoading;
    // The old cards go once the screen has let go of them: their grids are still bound
    // while the cards' delegates are taken down.
    std::vector<TermAdditionCardModel*> old = std::move(alternatives_);
    if (main_) old.push_back(main_);
    // A moved-from vector is valid but its content is unspecified, so it is cleared before it is
    // filled again.
    alternatives_.clear();
    main_ = nullptr;
    if (s.termInformation) {
        // What is shown is what is saved: with the object photo as the term's own picture.
        TermInformation entry = *s.termInformation;
        // entry is a copy, so the photo reaches the card's grid and its add button without
        // changing the shared state.
        if (ownPhoto_) {
            entry.ownPictureFile = ownPhoto_->file;
            entry.ownPictureChangedAt = ownPhoto_->takenAt;
        }
        const auto resolved = resolveTranslations(s.termAlternatives, *s.termInformation);
        std::optional<QString> pictureLabel;
        if (ownPhoto_) pictureLabel = uiTranslatorPod().translate(QStringLiteral("termAddition.photo.yourPhoto"));
        // Typing in the learned language, the translation heads the card; else the term.
        auto grid = TermViewGridData::fromTermInformationWithOverrides(
            entry, typingMain ? TermViewHeadingMode::translation : TermViewHeadingMode::term, entry.text,
            resolved.shown.value_or(entry.translation), toList(resolved.others), entry.prefix.value_or(QString()),
            std::move(pictureLabel));
        // The key is taken from the state's own entry, because the local entry is moved in this
        // same call and the order in which arguments are evaluated is not fixed.
        main_ = new TermAdditionCardModel(termAdditionCardKey(*s.termInformation), std::move(grid), std::move(entry),
                                          TermInDeckStateButtonColor::primary, this);
        // Connected before onSaved below. Qt runs slots in the order of their connection, so
        // ownPhotoUsed is emitted before the success screen is pushed.
        if (ownPhoto_) connect(main_, &TermAdditionCardModel::saved, this, &TermAdditionScreenModel::ownPhotoUsed);
    } else {
        // Before a result: the text of the other language once known, else the typed text,
        // each in its own language.
        const QString other = typingMain ? s.termTranslation : s.termText;
        const QString typed = typingMain ? s.termText : s.termTranslation;
        // With "dog" typed and no translation yet, the card shows "dog" in the field's locale;
        // once "Hund" is known, it shows "Hund" in the opposite locale.
        auto grid = other.isEmpty() ? TermViewGridData::fromText(loading, handle_->textFieldLocale(), typed)
                                    : TermViewGridData::fromText(loading, handle_->textFieldOppositeLocale(), other);
        main_ = new TermAdditionCardModel(QString(), std::move(grid), std::nullopt, TermInDeckStateButtonColor::primary,
                                          this);
    }
    connect(main_, &TermAdditionCardModel::saved, this, &TermAdditionScreenModel::onSaved);
    if (s.termInformation) {
        for (const auto& a : s.termAlternatives) {
            auto grid = typingMain ? TermViewGridData::asAlternativeTermInformation(a, loading)
                                   : TermViewGridData::asAlternativeForTranslationTermInformation(a, loading);
            auto* card = new TermAdditionCardModel(termAdditionCardKey(a), std::move(grid), a,
                                                   TermInDeckStateButtonColor::tertiary, this);
            connect(card, &TermAdditionCardModel::saved, this, &TermAdditionScreenModel::onSaved);
            alternatives_.push_back(card);
        }
    }
    emit cardsChanged();
    // Deleting later also covers a rebuild that starts inside a signal of an old card, for
    // instance when a receiver of ownPhotoUsed clears the photo: deleting at once would destroy
    // the sender while it is still emitting.
    for (auto* card : old) card->deleteLater();
}

void TermAdditionScreenModel::setOwnPhoto(std::optional<TermAdditionOwnPhoto> photo) {
    // An equal photo changes nothing, so the cards and the state of their add buttons are not
    // thrown away for it.
    if (photo == ownPhoto_) return;
    ownPhoto_ = std::move(photo);
    rebuild();
}

// Remembers the key, not the card object. rebuild() leaves it alone, so a meaning that keeps its
// key stays selected although its card is new.
void TermAdditionScreenModel::select(const QString& key) {
    if (key == selected_) return;
    selected_ = key;
    emit selectedKeyChanged();
}

void TermAdditionScreenModel::onSaved(std::int64_t termId) {
    auto term = std::make_shared<WordIsar>();
    term->id = termId;
    // The read runs beside the navigation below, so the success screen does not wait for it. The
    // notifier and the id are passed as parameters because the lambda object is gone at the end of
    // the statement, while parameters live on in the coroutine's frame.
    if (handle_->onSuccess) {
        // The callback gets the stored term.
        [](std::shared_ptr<TermAdditionStateNotifier> state, std::int64_t id) -> QCoro::Task<void> {
            try {
                QCoro::Task<std::optional<WordIsar>> read = wordsServicePod().getTerm(id);
                const auto stored = co_await read;
                // When the read finds no term, the callback is not run.
                if (stored) state->notifySuccess(std::make_shared<WordIsar>(*stored));
            } catch (const std::exception& e) {
                DevLogger(QStringLiteral("TermAdditionState")).error(QStringLiteral("Reading the saved term failed"), e);
            }
        }(handle_, termId);
    }
    appNavigationPod().pushNamed(QStringLiteral("termAdditionSuccess"),
                                 {{QStringLiteral("termId"), QString::number(termId)}});
}

void TermAdditionScreenModel::openManual() { appNavigationPod().pushNamed(QStringLiteral("termAdditionManual")); }

void TermAdditionScreenModel::openReport() {
    const auto& s = handle_->state();
    // canReport() is asked again at the tap, because the remote switch can change without a
    // cardsChanged that would make QML read the property anew.
    if (!s.termInformation || !canReport()) return;
    openWordReportSheet(WordReportTarget::fromTermInformation(*s.termInformation));
}

void TermAdditionScreenModel::fieldFocused() {
    if (revealed_) return;
    // Set before the reveal starts, so neither a second focus during the call nor one after a
    // failure repeats it.
    revealed_ = true;
    [](void) -> QCoro::Task<void> {
        try {
            QCoro::Task<void> reveal = featureRevealServicePod().revealFeature(FeatureRevealCode::typeNecessaryWord);
            co_await reveal;
        } catch (const std::exception& e) {
            DevLogger(QStringLiteral("TermAdditionState")).warning(QStringLiteral("Feature reveal failed"), e);
        }
    }();
}

bool isSameManualTerm(const QString& a, const QString& b) {
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

TermAdditionManualModel::TermAdditionManualModel(QObject* parent)
    : QObject(parent), handle_(termAdditionStateProvider().acquire()) {
    // What was written by hand for another term is not offered (nor saved) under this one.
    const auto& draftTerm = handle_->manualDraftTerm;
    // With a draft recorded for "dog", the text " Dog" keeps the handwritten fields and "cat"
    // clears them; without a recorded term nothing is cleared. This runs before the connection
    // below, so the clearing is not passed on as changed.
    if (draftTerm && !isSameManualTerm(*draftTerm, handle_->getFieldValue(QStringLiteral("textField"))))
        handle_->clearOwnFields();
    connect(handle_->formGroup(), &FormGroup::valueChanged, this, &TermAdditionManualModel::changed);
}

TermAdditionManualModel::~TermAdditionManualModel() {
    // The counterpart of the constructor's check: the text at the moment of leaving tells the next
    // manual model which term the remaining fields belong to.
    handle_->manualDraftTerm = handle_->getFieldValue(QStringLiteral("textField"));
}

bool TermAdditionManualModel::canSave() const {
    return !handle_->getFieldValue(QStringLiteral("textField")).trimmed().isEmpty() &&
           !handle_->getFieldValue(QStringLiteral("translationField")).trimmed().isEmpty();
}

TermInformation TermAdditionManualModel::draft() const {
    // Read on each call, so the pair that is current at the time of saving decides the languages.
    const auto pair = currentLanguagePairProvider().value();
    TermInformation::Details details;
    details.definition = handle_->getFieldValue(QStringLiteral("definitionField"));
    details.example = handle_->getFieldValue(QStringLiteral("exampleField"));
    return TermInformation::create(pair.originLanguage.languageCode, handle_->getFieldValue(QStringLiteral("textField")),
                                   handle_->getFieldValue(QStringLiteral("translationField")),
                                   pair.translationLanguage.languageCode, std::move(details));
}

QCoro::Task<void> TermAdditionManualModel::submit() {
    // saving_ stays true until the coroutine ends, so a second tap during the wait returns here
    // and does not store the term twice.
    if (saving_ || !canSave()) co_return;
    saving_ = true;
    emit changed();
    // The model may be destroyed during the co_await. From there on members are reached only
    // through self, and the local copy of the handle keeps the notifier alive for the success
    // report.
    QPointer<TermAdditionManualModel> self(this);
    auto state = handle_;
    std::optional<WordRef> saved;
    try {
        QCoro::Task<WordRef> save = wordsServicePod().saveTermWithInformation(WordIsarSource::manual, draft());
        saved = co_await save;
    } catch (const std::exception& e) {
        DevLogger(QStringLiteral("TermAdditionState")).error(QStringLiteral("Saving a manual term failed"), e);
        toastPresenterPod().showTranslatedErrorToast(AppError::kUnknownKey);
    }
    // saved has no value after an exception, and the reference inside it may be null. Either way
    // the success steps are skipped, but the flag is still reset below.
    if (saved && *saved) {
        auto haptic = appHapticsPod().lightImpact();
        if (textToSpeechPod.isBound()) textToSpeechPod().playWordAddedSound();
        state->notifySuccess(*saved);
        // The notifier hears of the success even if the screen was left during the save; the
        // signal that leads on to the success screen is sent only while the form is still shown.
        if (self && self->isShown()) emit self->saved((*saved)->id);
    }
    // Checked again, since a receiver of saved may have destroyed the model.
    if (self) {
        self->saving_ = false;
        emit self->changed();
    }
}

// Dropping the task does not cancel it: a QCoro coroutine that has started runs on to its end.
void TermAdditionManualModel::save() { auto running = submit(); }

void TermAdditionSuccessModel::setTermId(qint64 id) {
    // The id starts at 0, so setting 0 on a new model does nothing and no listening begins.
    if (id == termId_) return;
    termId_ = id;
    emit changed();
    auto listening = wordsServicePod().listenTerm(id, this, [self = QPointer(this), id](std::optional<WordIsar> term) {
        // A listener for an earlier id can still deliver: after a change from 5 to 7, a late value
        // for 5 fails this check and cannot overwrite term 7.
        if (!self || self->termId_ != id) return;
        self->term_ = std::move(term);
        emit self->changed();
    });
}

// Like the three getters below, gives an empty string before the term has arrived, when it has no
// information and when the value itself is absent, so QML can bind to it at any time.
QString TermAdditionSuccessModel::prefix() const {
    return term_ && term_->information ? term_->information->prefix.value_or(QString()) : QString();
}

QString TermAdditionSuccessModel::category() const {
    return term_ && term_->information ? term_->information->displayLexicalCategory().value_or(QString()) : QString();
}

QString TermAdditionSuccessModel::transcription() const {
    return term_ && term_->information ? term_->information->displayTranscription().value_or(QString()) : QString();
}

QString TermAdditionSuccessModel::picture() const {
    return term_ && term_->information ? term_->information->preferredLargeImageUrl().value_or(QString()) : QString();
}

void TermAdditionSuccessModel::addMore() {
    // Back on the add-term screen as it was: its field, its cards and the manual draft stay.
    guarded(DevLogger(QStringLiteral("TermAdditionSuccess")), QStringLiteral("Adding more"),
            [] { appNavigationPod().pop(); });
}

void TermAdditionSuccessModel::close() {
    // The first pop leaves the success screen, the second the screen beneath it; addMore() does
    // only the first.
    appNavigationPod().pop();
    appNavigationPod().pop();
}

}  // namespace tavirol
