/*
 * Turns typed text into dictionary lookups and folds the updates of each lookup back into one
 * state value. A form change or replaceText reaches handleTextChange, which waits out the pause;
 * applyTextChange then writes the text into the state, and startLookup opens a stream whose
 * updates come back through handleTermInformationChange. runningLookupKey_ decides which of those
 * updates count, and setState stores and announces the result. toggleLanguageField can cut the
 * pause short, while dispose ends both the pause and the stream. The provider at the end hands its
 * holders one shared notifier.
 */
#include "features/term_addition/term_addition_state.h"

#include "api/dictionaries/dictionaries_api.h"
#include "shared/helpers/guarded.h"
#include "shared/services/profile_service.h"

namespace tavirol {

QString toString(TermAdditionTextFieldLanguage language) {
    return language == TermAdditionTextFieldLanguage::translation ? QStringLiteral("translation")
                                                                  : QStringLiteral("main");
}

QString TermAdditionState::toString() const {
    const auto opt = [](const std::optional<QString>& v) { return v ? *v : QStringLiteral("null"); };
    const auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    QStringList alternatives;
    for (const auto& a : termAlternatives) alternatives << a.text;
    // The nine strings go in through one arg call, so a typed text that holds something like "%2"
    // is not filled in by a later one of them; %10 takes a second call.
    return QStringLiteral("TermAdditionState(textFieldLanguage: %1, termText: %2, termTranslation: %3, "
                          "termInformation: %4, termAlternatives: [%5], activeLookupKey: %6, "
                          "dictionaryValidationError: %7, isTranslationServiceError: %8, "
                          "isGenerationServiceError: %9, isDirectTranslationLoading: %10)")
        .arg(tavirol::toString(textFieldLanguage), termText, termTranslation,
             termInformation ? termInformation->text : QStringLiteral("null"), alternatives.join(QStringLiteral(", ")),
             opt(activeLookupKey),
             dictionaryValidationError ? dictionaryValidationError->code : QStringLiteral("null"),
             flag(isTranslationServiceError), flag(isGenerationServiceError))
        .arg(flag(isDirectTranslationLoading));
}

// Walks the ids in order and takes for each the first result with that sense id that is not taken
// yet. With main 5, alternatives 7 and 9, and ids {9, 5}, the outcome is main 9 with the single
// alternative 5, and 7 is dropped. The pointers refer into the bundle passed in and are copied out
// before returning.
DictionaryTermInformationBundle photoSensesFirst(const DictionaryTermInformationBundle& bundle,
                                                 const std::vector<std::int64_t>& senseIds) {
    if (senseIds.empty()) return bundle;
    std::vector<const TermInformation*> all{&bundle.main};
    for (const auto& a : bundle.alternatives) all.push_back(&a);
    std::vector<const TermInformation*> picked;
    for (const auto id : senseIds) {
        for (const auto* entry : all) {
            if (entry->dictionarySenseId != id) continue;
            // Compares addresses, not contents: an id given twice picks a second result with the
            // same sense id if there is one, and otherwise adds nothing.
            if (std::find(picked.begin(), picked.end(), entry) != picked.end()) continue;
            picked.push_back(entry);
            break;
        }
    }
    if (picked.empty()) return bundle;
    DictionaryTermInformationBundle out{*picked.front(), {}};
    for (std::size_t i = 1; i < picked.size(); ++i) out.alternatives.push_back(*picked[i]);
    return out;
}

TermAdditionStateNotifier::TermAdditionStateNotifier(TermAdditionSettings settings, QObject* parent)
    : QObject(parent), settings_(settings), form_(new FormGroup(this)) {
    text_ = form_->add(QStringLiteral("textField"), true);
    // Set before the connections below are made, so this first value is not taken for typing.
    text_->setValue(QStringLiteral(""));
    translation_ = form_->add(QStringLiteral("translationField"));
    example_ = form_->add(QStringLiteral("exampleField"));
    definition_ = form_->add(QStringLiteral("definitionField"));
    // Must exist before the form is connected, because onFormChanged and handleTextChange use it
    // without a null check.
    debounce_ = debounceTimersPod().create();
    connect(form_, &FormGroup::valueChanged, this, &TermAdditionStateNotifier::onFormChanged);
    connect(text_, &FormControl::valueChanged, this, &TermAdditionStateNotifier::fieldTextChanged);
    // The pair is read whenever it is needed; a change of it shows in the flags.
    connect(currentLanguagePairProvider.get().get(), &CurrentLanguagePair::changed, this,
            &TermAdditionStateNotifier::stateChanged);
}

TermAdditionStateNotifier::~TermAdditionStateNotifier() { dispose(); }

// Runs when the last holder lets go and again from the destructor, so the second call has to do
// nothing. Once disposed_ is set, handleTextChange takes no more text and stream updates are
// dropped, which covers the time until the object is really deleted.
void TermAdditionStateNotifier::dispose() {
    if (disposed_) return;
    disposed_ = true;
    if (debounce_) debounce_->cancel();
    runningStream_.reset();
}

LanguagePair TermAdditionStateNotifier::pair() const { return currentLanguagePairProvider().value(); }

// Follows the typing direction: with the pair English to German this is English while the term is
// typed and German while the translation is typed. The pair is read at each call, so the answer
// can change without any change in state_.
LocaleCode TermAdditionStateNotifier::textFieldLocale() const {
    const auto p = pair();
    return typingTranslation() ? p.translationLanguage : p.originLanguage;
}

LocaleCode TermAdditionStateNotifier::textFieldOppositeLocale() const {
    const auto p = pair();
    return typingTranslation() ? p.originLanguage : p.translationLanguage;
}

QString TermAdditionStateNotifier::originLanguageCode() const { return LocaleX::fullLanguageCode(pair().originLanguage); }
QString TermAdditionStateNotifier::translationLanguageCode() const {
    return LocaleX::fullLanguageCode(pair().translationLanguage);
}
QString TermAdditionStateNotifier::textFieldLocaleCode() const { return LocaleX::fullLanguageCode(textFieldLocale()); }

// Derived from the error in the state on each read, and empty when there is none.
QString TermAdditionStateNotifier::validationTitle() const {
    return state_.dictionaryValidationError ? localizeDictionaryValidationError(*state_.dictionaryValidationError).title
                                            : QString();
}
QString TermAdditionStateNotifier::validationDescription() const {
    return state_.dictionaryValidationError
               ? localizeDictionaryValidationError(*state_.dictionaryValidationError).description
               : QString();
}

// The one place that writes state_. An equal state is dropped without a signal; otherwise the new
// state is in place before stateChanged goes out, so listeners read the new values and may call
// back in.
void TermAdditionStateNotifier::setState(TermAdditionState next) {
    if (next == state_) return;
    state_ = std::move(next);
    emit stateChanged();
}

void TermAdditionStateNotifier::onFormChanged() {
    // toggleLanguageField sets this flag just before it swaps the field's text, so that the swap
    // is not looked up as if it had been typed.
    if (skipNextFormChange_) {
        skipNextFormChange_ = false;
        return;
    }
    const QString t = form_->fieldValue(QStringLiteral("textField")).trimmed();
    // Only the side being typed is compared, with the field's text trimmed: adding a space after
    // "cat" while the state holds "cat" is no change.
    const QString& current = typingTranslation() ? state_.termTranslation : state_.termText;
    if (t != current) {
        handleTextChange(t);
    } else if (debounce_->isPending()) {
        // The field is back at the text the state already holds, for example "cat", "cats" and
        // "cat" again within one pause. The waiting "cats" is dropped so that it cannot be looked
        // up after it was deleted.
        debounce_->cancel();
        pendingText_.reset();
    }
}

void TermAdditionStateNotifier::replaceText(const QString& text) {
    // The field goes first. Its change signal may queue the trimmed text or cancel the pause, and
    // the call after it then puts the untrimmed text in place and starts the pause anew. The other
    // way round, entering the text the state already holds would cancel its own lookup.
    text_->setValue(text);
    handleTextChange(text);
}

// The text is kept trimmed and in lower case, so " Cat" and "cat" count as the same word in the
// later comparisons. An empty list of ids forgets the preference. It acts on bundles that arrive
// afterwards and does not reorder a result already in the state.
void TermAdditionStateNotifier::preferPhotoSenses(const QString& text, const std::vector<std::int64_t>& senseIds) {
    if (senseIds.empty()) photoSensePreference_.reset();
    else photoSensePreference_ = std::make_pair(senseIds, text.trimmed().toLower());
}

void TermAdditionStateNotifier::handleTextChange(const QString& text) {
    if (disposed_) return;
    // The preference belongs to one word. A change to another text drops it for good, so coming
    // back to the first word later gives the dictionary's own order.
    if (photoSensePreference_ && photoSensePreference_->second != text.trimmed().toLower()) photoSensePreference_.reset();
    pendingText_ = text;
    debounce_->start(settings_.lookupDebounceMs, [this] {
        if (!pendingText_) return;
        // The text is taken out of pendingText_ before it is applied, so one change cannot be
        // applied twice, here and in toggleLanguageField.
        applyTextChange(*std::exchange(pendingText_, std::nullopt));
    });
}

void TermAdditionStateNotifier::applyTextChange(const QString& text) {
    if (text.trimmed().isEmpty()) {
        // An emptied field drops the texts and the result, and looks nothing up. The other
        // meanings, a "not found" and the error flags stay until the next lookup starts. A
        // lookup still running is let go and its key forgotten, so retyping the same word
        // looks it up again.
        TermAdditionState next = state_;
        next.termText = QString();
        next.termTranslation = QString();
        next.termInformation.reset();
        if (runningLookupKey_) {
            runningLookupKey_.reset();
            runningStream_.reset();
            next.isDirectTranslationLoading = false;
        }
        setState(std::move(next));
        return;
    }
    // The opposite side is emptied because it came from the previous word. It is filled again when
    // a bundle arrives.
    TermAdditionState next = state_;
    if (typingTranslation()) {
        next.termText = QString();
        next.termTranslation = text;
    } else {
        next.termText = text;
        next.termTranslation = QString();
    }
    next.termInformation.reset();
    // The state has to hold the new text before startLookup runs, since the key and the request
    // are both built from state_ and not from a parameter.
    setState(std::move(next));
    startLookup();
}

// The pair and the typing language are part of the key, so the same spelling gets a separate
// lookup after either changes: "gift" typed as a term and "gift" typed as a translation do not
// block each other.
QString TermAdditionStateNotifier::buildLookupKey(const QString& text) const {
    const auto p = pair();
    return QStringList{text, LocaleX::fullLanguageCode(p.originLanguage), LocaleX::fullLanguageCode(p.translationLanguage),
                       tavirol::toString(state_.textFieldLanguage)}
        .join(QLatin1Char('|'));
}

void TermAdditionStateNotifier::clearOwnFields() {
    for (FormControl* c : {translation_, example_, definition_}) c->setValue(QStringLiteral(""));
}

void TermAdditionStateNotifier::startLookup() {
    const QString text = typingTranslation() ? state_.termTranslation : state_.termText;
    if (text.trimmed().isEmpty()) return;
    const QString key = buildLookupKey(text);
    // Blocks only a lookup that is still running. The running key is cleared when a lookup ends,
    // so the same word passes here afterwards.
    if (key == runningLookupKey_) {
        log_.debug(QStringLiteral("🚫 Duplicate request blocked: ") + key + QStringLiteral(" (current loading: ") +
                   (state_.isDirectTranslationLoading ? QStringLiteral("true") : QStringLiteral("false")) +
                   QLatin1Char(')'));
        return;
    }
    log_.debug(QStringLiteral("📞 Starting lookup: text=\"") + text + QStringLiteral("\", lang=") +
               tavirol::toString(state_.textFieldLanguage));
    log_.debug(QStringLiteral("🔑 Setting lookup key: ") + key + QStringLiteral(" (was: ") +
               runningLookupKey_.value_or(QStringLiteral("null")) + QLatin1Char(')'));
    // Set before the state is announced and before the stream is opened, because updates are
    // matched against this key and one that came while it still held the old value would be
    // ignored.
    runningLookupKey_ = key;
    TermAdditionState next = state_;
    next.termInformation.reset();
    next.termAlternatives.clear();
    next.activeLookupKey = key;
    next.dictionaryValidationError.reset();
    next.isTranslationServiceError = false;
    next.isGenerationServiceError = false;
    next.isDirectTranslationLoading = true;
    // Both sides are sent, but applyTextChange has just emptied the one that is not being typed,
    // so the request carries a single text.
    const TermLookupRequest request{.text = state_.termText,
                                    .translation = state_.termTranslation,
                                    .lexicalCategory = std::nullopt,
                                    .forwardToAddTerm = true,
                                    .lookupKey = key,
                                    .progressive = true};
    setState(std::move(next));
    log_.debug(QStringLiteral("🚀 Lookup enqueued: ") + key);
    // Follow this lookup until it ends; the previous one is let go (and cancelled when
    // nobody else follows it). A lookup that cannot start ends at once in the error state.
    guarded(log_, QStringLiteral("Starting the lookup"), [&] {
        // Assigning the new stream releases the hold on the previous one. The callback checks a
        // QPointer because an update may outlive the notifier, and disposed_ because the notifier
        // stays alive for a while between dispose and its deletion.
        runningStream_ = getOrGenerateTermInformationProvider().watch(
            request, [self = QPointer(this)](const TermLookupUpdate& u, const std::optional<QString>& lookupKey) {
                if (self && !self->disposed_)
                    self->handleTermInformationChange(u.bundle, lookupKey, u.status, u.validationError);
            });
    }, [this, &key](const QString&) {
        handleTermInformationChange(std::nullopt, key, AsynchorousActionStatus::error, std::nullopt);
    });
}

// Compares with what the field holds now, not with the text the lookup was started for, so a
// bundle is reordered only while the photo word is still in the field.
std::optional<DictionaryTermInformationBundle> TermAdditionStateNotifier::withPhotoSenses(
    std::optional<DictionaryTermInformationBundle> bundle) const {
    if (!bundle || !photoSensePreference_) return bundle;
    if (form_->fieldValue(QStringLiteral("textField")).trimmed().toLower() != photoSensePreference_->second)
        return bundle;
    return photoSensesFirst(*bundle, photoSensePreference_->first);
}

void TermAdditionStateNotifier::handleTermInformationChange(
    std::optional<DictionaryTermInformationBundle> bundle, const std::optional<QString>& lookupKey,
    AsynchorousActionStatus status, const std::optional<DictionaryValidationError>& validationError) {
    using S = AsynchorousActionStatus;
    bundle = withPhotoSenses(std::move(bundle));
    // An update without a key is accepted. A keyed one must equal the running key, and since that
    // is empty once a lookup has ended, late updates of a finished lookup are stale as well.
    const bool matches = !lookupKey || lookupKey == runningLookupKey_;
    const QString expected = runningLookupKey_.value_or(QStringLiteral("null"));
    log_.debug(QStringLiteral("📥 handleTermInformationChange status=") + toString(status) +
               QStringLiteral(" lookupKey=") + lookupKey.value_or(QStringLiteral("null")) +
               QStringLiteral(" expected=") + expected + QStringLiteral(" matches=") +
               (matches ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(" bundleMain=") +
               (bundle ? bundle->main.text : QStringLiteral("null")));
    const auto ignore = [&](const QString& text) {
        log_.debug(text + expected + QStringLiteral(", got=") + lookupKey.value_or(QStringLiteral("null")));
    };
    // Starts from a blank state, not from a copy: whatever a case below does not carry over is
    // reset, including the error flags, the loading flag and the active key. A new field in
    // TermAdditionState therefore needs a decision in each case.
    TermAdditionState next;
    next.textFieldLanguage = state_.textFieldLanguage;
    bool ended = false;
    const auto takeBundle = [&next](const DictionaryTermInformationBundle& b) {
        next.termText = b.main.text;
        next.termTranslation = b.main.translation;
        next.termInformation = b.main;
        next.termAlternatives = b.alternatives;
    };
    switch (status) {
        case S::idle:
        case S::fetching:
        case S::saving:
            if (!matches) return ignore(QStringLiteral("⏭️ Ignoring ") + toString(status) +
                                        QStringLiteral(" update from stale request: expected="));
            next.termText = state_.termText;
            next.termTranslation = state_.termTranslation;
            next.activeLookupKey = state_.activeLookupKey;
            // Fetching and saving count as loading, idle does not. The result and the other
            // meanings are not carried over here.
            next.isDirectTranslationLoading = status != S::idle;
            break;
        case S::partialCompleted:
            if (!matches || !bundle) return ignore(QStringLiteral("⏭️ Ignoring stale partial result: expected="));
            takeBundle(*bundle);
            next.activeLookupKey = state_.activeLookupKey;
            // The partial result is shown while loading stays on and the running key stays set, so
            // that the full result can still replace it.
            next.isDirectTranslationLoading = true;
            break;
        case S::completed:
            if (!matches || !bundle) return ignore(QStringLiteral("⏭️ Ignoring stale result: expected="));
            takeBundle(*bundle);
            ended = true;
            break;
        case S::validationError:
            if (!matches) return ignore(QStringLiteral("⏭️ Ignoring validation error from stale request: expected="));
            next.termText = state_.termText;
            next.termTranslation = state_.termTranslation;
            next.dictionaryValidationError = validationError;
            ended = true;
            break;
        case S::backgroundError:
            if (!matches) return ignore(QStringLiteral("⏭️ Ignoring background error from stale request: expected="));
            // A bundle sent along with the error is shown; without one the result already on
            // display stays. Only the generation flag is raised, whereas a plain error raises both
            // flags.
            if (bundle) {
                takeBundle(*bundle);
            } else {
                next.termText = state_.termText;
                next.termTranslation = state_.termTranslation;
                next.termInformation = state_.termInformation;
                next.termAlternatives = state_.termAlternatives;
            }
            next.isGenerationServiceError = true;
            ended = true;
            break;
        case S::error:
            if (!matches) return ignore(QStringLiteral("⏭️ Ignoring error from stale request: expected="));
            next.termText = state_.termText;
            next.termTranslation = state_.termTranslation;
            next.termInformation = state_.termInformation;
            // The other meanings are kept only beside a main result. A failure after a partial
            // result thus leaves that result on display with both error flags set.
            if (state_.termInformation) next.termAlternatives = state_.termAlternatives;
            next.isTranslationServiceError = true;
            next.isGenerationServiceError = true;
            ended = true;
            break;
    }
    // Cleared before the state is announced, so a listener that asks for the same word again is
    // not turned away as a duplicate.
    if (ended) runningLookupKey_.reset();
    setState(std::move(next));
    // The lookup has ended: stop following it. Released on the next turn, since this very
    // stream may be delivering the update.
    if (ended && runningStream_) {
        // The lambda does nothing when called; its capture is what keeps the stream alive until
        // the queued call has been handled.
        QMetaObject::invokeMethod(this, [stream = std::move(runningStream_)] {}, Qt::QueuedConnection);
    }
}

void TermAdditionStateNotifier::toggleLanguageField() {
    // A change still waiting for its pause is settled now, in the language it was typed in.
    if (debounce_->isPending() && pendingText_) {
        debounce_->cancel();
        applyTextChange(*std::exchange(pendingText_, std::nullopt));
    }
    TermAdditionState next = state_;
    next.textFieldLanguage = typingTranslation() ? TermAdditionTextFieldLanguage::main
                                                 : TermAdditionTextFieldLanguage::translation;
    setState(std::move(next));
    // Reads the side of the new typing language. After "cat" was answered with "Katze", switching
    // puts "Katze" into the field; with no translation known the field is emptied. A lookup
    // started before the switch still matches, because its key is stored and not rebuilt.
    const QString held = typingTranslation() ? state_.termTranslation : state_.termText;
    // The flag may be set only when the value really changes. If setValue had nothing to announce,
    // the flag would stay set and swallow the next thing the user types.
    if (held != text_->value()) {
        skipNextFormChange_ = true;
        text_->setValue(held);
    }
}

std::shared_ptr<TermAdditionStateNotifier> TermAdditionStateProvider::acquire() {
    if (auto held = current_.lock()) return held;
    // The deleter stops the work at once but leaves the deletion to the event loop, since the last
    // holder may let go while the notifier is still delivering a signal. The settings are read
    // here, so changing them later does not affect a living notifier.
    auto made = std::shared_ptr<TermAdditionStateNotifier>(new TermAdditionStateNotifier(settings),
                                                           [](TermAdditionStateNotifier* n) {
                                                               n->dispose();
                                                               n->deleteLater();
                                                           });
    current_ = made;
    return made;
}

const Pod<TermAdditionStateProvider> termAdditionStateProvider([] {
    return std::make_shared<TermAdditionStateProvider>();
});

TermAdditionStateHandle::TermAdditionStateHandle(QObject* parent)
    : QObject(parent), state_(termAdditionStateProvider().acquire()) {}

}  // namespace tavirol
