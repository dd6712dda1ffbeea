/*
 * Joins dictation to the add-term field: it starts the voice controller in the language being
 * typed, puts the words it heard into the field, and derives the status and notice for the page
 * from the controller's state. Both the controller and the add-term notifier are acquired from
 * providers, and their signals drive onVoiceState, onAddState and onFieldText. Whether dictation
 * is offered is read once at construction; without it the start, stop, cancel and reset calls do
 * nothing.
 */
#include "features/term_addition/term_addition_voice_model.h"

#include "core/navigation/app_navigation.h"
#include "shared/helpers/guarded.h"
#include "shared/models/language_pair.h"

namespace tavirol {

using S = TermVoiceInputStatus;

TermAdditionVoiceModel::TermAdditionVoiceModel(QObject* parent)
    : QObject(parent),
      addState_(termAdditionStateProvider().acquire()),
      controller_(termVoiceInputProvider().acquire()),
      // Remote configuration that cannot be read leaves dictation out.
      offered_(guarded(DevLogger(QStringLiteral("TermVoiceInput")), QStringLiteral("Reading whether dictation is offered"),
                       [] { return termVoiceInputEnabledProvider().value(); }, false)),
      typingTranslation_(addState_->typingTranslation()) {
    connect(controller_.get(), &TermVoiceInputController::stateChanged, this, &TermAdditionVoiceModel::onVoiceState);
    connect(addState_.get(), &TermAdditionStateNotifier::stateChanged, this, &TermAdditionVoiceModel::onAddState);
    connect(addState_.get(), &TermAdditionStateNotifier::fieldTextChanged, this, &TermAdditionVoiceModel::onFieldText);
}

bool TermAdditionVoiceModel::active() const { return offered_ && controller_->state().isActive(); }

QString TermAdditionVoiceModel::status() const { return toString(offered_ ? controller_->state().status : S::idle); }

// The language dictation was given wins over the field's, which is used only while the controller
// has none.
QString TermAdditionVoiceModel::boxLocale() const {
    const auto& locale = controller_->state().locale;
    return locale ? LocaleX::fullLanguageCode(*locale) : addState_->textFieldLocaleCode();
}

// A notice shows only over a blank field. The result is a text key, and an empty one also silences
// noticeLocale and noticeAction.
QString TermAdditionVoiceModel::noticeTitle() const {
    if (!offered_ || !addState_->fieldText().trimmed().isEmpty()) return {};
    switch (controller_->state().status) {
    case S::noMatch: return QStringLiteral("termAddition.voice.noMatch.title");
    case S::permissionDenied: return QStringLiteral("termAddition.voice.permission.title");
    case S::unsupportedLanguage: return QStringLiteral("termAddition.voice.unsupported.title");
    case S::unavailable: return QStringLiteral("termAddition.voice.unavailable.title");
    default: return {};
    }
}

QString TermAdditionVoiceModel::noticeLocale() const {
    const auto& state = controller_->state();
    if (noticeTitle().isEmpty() || !state.locale) return {};
    if (state.status != S::noMatch && state.status != S::unsupportedLanguage) return {};
    return LocaleX::fullLanguageCode(*state.locale);
}

QString TermAdditionVoiceModel::noticeAction() const {
    if (noticeTitle().isEmpty()) return {};
    switch (controller_->state().status) {
    case S::noMatch: return QStringLiteral("termAddition.voice.tryAgain");
    case S::permissionDenied: return QStringLiteral("termAddition.voice.permission.openSettings");
    default: return {};
    }
}

void TermAdditionVoiceModel::startVoiceInput() {
    if (!offered_) return;
    controller_->start(addState_->textFieldLocale());
}

void TermAdditionVoiceModel::stop() {
    if (offered_) controller_->stop();
}

void TermAdditionVoiceModel::cancel() {
    if (offered_) controller_->cancel();
}

void TermAdditionVoiceModel::reset() {
    if (offered_) controller_->reset();
}

// Must offer the same statuses as noticeAction, or a button would show that does nothing.
void TermAdditionVoiceModel::runNoticeAction() {
    switch (controller_->state().status) {
    case S::noMatch: startVoiceInput(); break;
    case S::permissionDenied: appNavigationPod().openAppSettings(); break;
    default: break;
    }
}

void TermAdditionVoiceModel::onVoiceState() {
    if (offered_ && controller_->state().status == S::heard) {
        // Copied, because replaceText changes the field, which can reset the controller through
        // onFieldText before the words are used up.
        const QString words = controller_->state().words;
        emit wordsEntered(words);
        addState_->replaceText(words);
        // Needed even so: onFieldText does not reset for blank words, and "heard" left standing
        // would enter the words again at the next signal.
        controller_->reset();
    }
    emit changed();
}

void TermAdditionVoiceModel::onAddState() {
    const bool reversed = addState_->typingTranslation();
    // stateChanged also fires for lookup results and loading, so only a real switch of direction
    // goes on to restart a running dictation in the other language.
    if (reversed == typingTranslation_) return;
    typingTranslation_ = reversed;
    if (active()) controller_->start(addState_->textFieldLocale());
    emit changed();
}

void TermAdditionVoiceModel::onFieldText() {
    if (!addState_->fieldText().trimmed().isEmpty()) reset();
    // Sent for an emptied field too, since the notice depends on whether the field is blank.
    emit changed();
}

}  // namespace tavirol
