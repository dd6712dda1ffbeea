#pragma once
// The view model of the add-a-term flow: the four form controls of the term being added,
// the typing language, the one-second pause between typing and the lookup, and the newest
// lookup result. The add-term screen, its result cards and the manual add screen share one
// instance through termAdditionStateProvider while any of them is shown.
//
// Lookups are keyed "text|origin|translation|main" (the typed text untrimmed, the pair's
// full language tags, the typing language's name). The notifier follows the lookup it
// started (the stream of its key) until that lookup ends, whatever headword the dictionary
// answers with, and clears its running key whenever a lookup ends, so a word typed again
// later is looked up again (from the resolver's cache). Updates of any other key are stale
// and change nothing.
#include "base/di/pod.h"
#include "shared/helpers/debounce_timer.h"
#include "shared/helpers/form_control.h"
#include "shared/managers/repetition_word_card.h"
#include "shared/models/language_pair.h"
#include "shared/services/term_information/term_information_provider.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tavirol {

enum class TermAdditionTextFieldLanguage { main, translation };
QString toString(TermAdditionTextFieldLanguage language);  // "main" / "translation"

struct TermAdditionState {
    TermAdditionTextFieldLanguage textFieldLanguage = TermAdditionTextFieldLanguage::main;
    QString termText;
    QString termTranslation;
    std::optional<TermInformation> termInformation;
    std::vector<TermInformation> termAlternatives;
    std::optional<QString> activeLookupKey;
    std::optional<DictionaryValidationError> dictionaryValidationError;
    bool isTranslationServiceError = false;
    bool isGenerationServiceError = false;
    bool isDirectTranslationLoading = false;

    bool operator==(const TermAdditionState&) const = default;
    // "TermAdditionState(textFieldLanguage: main, termText: ..., ...)"
    QString toString() const;
};

struct TermAdditionSettings {
    int lookupDebounceMs = 1000;
};

// The bundle with the named senses first, in the order given; results the ids do not name
// are left out. Unchanged when no id matches any result (or there are no ids).
DictionaryTermInformationBundle photoSensesFirst(const DictionaryTermInformationBundle& bundle,
                                                 const std::vector<std::int64_t>& senseIds);

class TermAdditionStateNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through TermAdditionStateHandle")
    // The four FormControls, for fields that bind to them.
    Q_PROPERTY(QObject* textField READ textFieldObject CONSTANT)
    Q_PROPERTY(QObject* translationField READ translationFieldObject CONSTANT)
    Q_PROPERTY(QObject* exampleField READ exampleFieldObject CONSTANT)
    Q_PROPERTY(QObject* definitionField READ definitionFieldObject CONSTANT)
    // The text field's value, as the add-term field shows and edits it.
    Q_PROPERTY(QString fieldText READ fieldText WRITE setFieldText NOTIFY fieldTextChanged)
    Q_PROPERTY(bool typingTranslation READ typingTranslation NOTIFY stateChanged)
    Q_PROPERTY(QString termText READ termText NOTIFY stateChanged)
    Q_PROPERTY(QString termTranslation READ termTranslation NOTIFY stateChanged)
    Q_PROPERTY(bool hasTermInformation READ hasTermInformation NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool generationServiceError READ generationServiceError NOTIFY stateChanged)
    Q_PROPERTY(bool hasValidationError READ hasValidationError NOTIFY stateChanged)
    Q_PROPERTY(QString validationTitle READ validationTitle NOTIFY stateChanged)
    Q_PROPERTY(QString validationDescription READ validationDescription NOTIFY stateChanged)
    Q_PROPERTY(QString originLanguageCode READ originLanguageCode NOTIFY stateChanged)
    Q_PROPERTY(QString translationLanguageCode READ translationLanguageCode NOTIFY stateChanged)
    Q_PROPERTY(QString textFieldLocale READ textFieldLocaleCode NOTIFY stateChanged)

public:
    explicit TermAdditionStateNotifier(TermAdditionSettings settings = {}, QObject* parent = nullptr);
    ~TermAdditionStateNotifier() override;

    const TermAdditionState& state() const { return state_; }

    FormGroup* formGroup() const { return form_; }
    FormControl* textFieldControl() const { return text_; }
    FormControl* translationFieldControl() const { return translation_; }
    FormControl* exampleFieldControl() const { return example_; }
    FormControl* definitionFieldControl() const { return definition_; }
    QString getFieldValue(const QString& name) const { return form_->fieldValue(name); }
    QObject* textFieldObject() const { return text_; }
    QObject* translationFieldObject() const { return translation_; }
    QObject* exampleFieldObject() const { return example_; }
    QObject* definitionFieldObject() const { return definition_; }
    QString fieldText() const { return text_->value(); }
    void setFieldText(const QString& text) { text_->setValue(text); }

    LocaleCode textFieldLocale() const;
    LocaleCode textFieldOppositeLocale() const;

    // Puts the text into the text field and treats it, untrimmed, as a text change
    // (dictation and photo words enter text this way).
    Q_INVOKABLE void replaceText(const QString& text);
    // Empties the translation, example and definition the manual form adds to the term.
    void clearOwnFields();
    void preferPhotoSenses(const QString& text, const std::vector<std::int64_t>& senseIds);
    // Switches the typing language. A change still waiting for its pause is settled first,
    // in the language it was typed in.
    Q_INVOKABLE void toggleLanguageField();
    // Applies one update of a lookup stream.
    void handleTermInformationChange(std::optional<DictionaryTermInformationBundle> bundle,
                                     const std::optional<QString>& lookupKey, AsynchorousActionStatus status,
                                     const std::optional<DictionaryValidationError>& validationError);
    std::optional<DictionaryTermInformationBundle> withPhotoSenses(
        std::optional<DictionaryTermInformationBundle> bundle) const;

    // The term field's text when the manual screen was last left: the translation, example
    // and definition written there belong to that term. None until the manual screen is left.
    std::optional<QString> manualDraftTerm;

    // Every save of the flow hands the saved term to it, when set.
    std::function<void(const WordRef&)> onSuccess;
    // Calls onSuccess when set.
    void notifySuccess(const WordRef& term) const {
        if (onSuccess) onSuccess(term);
    }

    const std::optional<QString>& runningLookupKey() const { return runningLookupKey_; }
    void dispose();

    // QML reads.
    bool typingTranslation() const { return state_.textFieldLanguage == TermAdditionTextFieldLanguage::translation; }
    QString termText() const { return state_.termText; }
    QString termTranslation() const { return state_.termTranslation; }
    bool hasTermInformation() const { return state_.termInformation.has_value(); }
    bool loading() const { return state_.isDirectTranslationLoading; }
    bool generationServiceError() const { return state_.isGenerationServiceError; }
    bool hasValidationError() const { return state_.dictionaryValidationError.has_value(); }
    QString validationTitle() const;
    QString validationDescription() const;
    QString originLanguageCode() const;
    QString translationLanguageCode() const;
    QString textFieldLocaleCode() const;

signals:
    void stateChanged();
    void fieldTextChanged();

private:
    void setState(TermAdditionState next);
    void onFormChanged();
    void handleTextChange(const QString& text);
    void applyTextChange(const QString& text);
    void startLookup();
    QString buildLookupKey(const QString& text) const;
    LanguagePair pair() const;

    TermAdditionSettings settings_;
    TermAdditionState state_;
    FormGroup* form_;
    FormControl* text_;
    FormControl* translation_;
    FormControl* example_;
    FormControl* definition_;
    bool skipNextFormChange_ = false;
    std::unique_ptr<DebounceTimer> debounce_;
    std::optional<QString> pendingText_;
    std::optional<QString> runningLookupKey_;
    std::shared_ptr<TermLookupStream> runningStream_;
    std::optional<std::pair<std::vector<std::int64_t>, QString>> photoSensePreference_;
    bool disposed_ = false;
    DevLogger log_{QStringLiteral("TermAdditionState")};
};

// The shared add-term view model: made when the first holder asks for it, kept while any
// holder lives, disposed when the last one goes.
class TermAdditionStateProvider {
public:
    std::shared_ptr<TermAdditionStateNotifier> acquire();
    bool isAlive() const { return !current_.expired(); }
    TermAdditionSettings settings;

private:
    std::weak_ptr<TermAdditionStateNotifier> current_;
};

extern const Pod<TermAdditionStateProvider> termAdditionStateProvider;

// What a QML page holds to share the add-term view model.
class TermAdditionStateHandle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tavirol::TermAdditionStateNotifier* state READ state CONSTANT)
public:
    explicit TermAdditionStateHandle(QObject* parent = nullptr);
    TermAdditionStateNotifier* state() const { return state_.get(); }
    const std::shared_ptr<TermAdditionStateNotifier>& shared() const { return state_; }

private:
    std::shared_ptr<TermAdditionStateNotifier> state_;
};

}  // namespace tavirol
