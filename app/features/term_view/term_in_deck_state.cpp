/*
 * Turns a dictionary entry, a deck lookup and a few flags into the state of one button, and runs
 * what a tap on it means. The state is never stored: it is worked out on demand from adding_,
 * found_, checkWhenInDeck_ and color_, so a change to one of them must be followed by changed().
 * refresh() is the one place that writes found_; it runs for a new entry, when the words service
 * reports a change and at the end of an add. A tap either opens the actions sheet for found_ or
 * goes through add(), which outlives the model if it has to.
 */
#include "features/term_view/term_in_deck_state.h"

#include "core/navigation/app_navigation.h"
#include "services/i18n/i18n_service.h"
#include "services/logger/logger_service.h"
#include "shared/components/toast_service.h"
#include "shared/helpers/app_haptics.h"
#include "shared/services/text_to_speech/text_to_speech.h"
#include "shared/services/words_service.h"

namespace tavirol {

namespace {
const DevLogger& termInDeckStateLog() {
    static const DevLogger l(QStringLiteral("term-in-deck"));
    return l;
}

// The term's action sheet (shared/components/TermActionsModal.qml), as high as its content,
// under the modal name "termActionsMenu"; completes when the sheet closes. The sheet closes
// with "extra" when its extra action was tapped.
class TermActionsSheetMenu final : public TermActionsMenu {
public:
    // Both parameters are taken by value and so live in the coroutine frame: extra->run stays
    // valid across the waits even when the caller's copy is gone. A null term completes at once
    // without a sheet.
    QCoro::Task<void> open(std::shared_ptr<WordIsar> term, std::optional<TermActionsExtra> extra) override {
        if (!term) co_return;
        // The id travels as a double, the number type of JavaScript in QML, which is exact up to
        // 2^53.
        QVariantMap properties{{QStringLiteral("termId"), QVariant::fromValue(static_cast<double>(term->id))}};
        if (extra) {
            properties.insert(QStringLiteral("extraLabel"), extra->label);
            properties.insert(QStringLiteral("extraIcon"), extra->iconPath);
            properties.insert(QStringLiteral("extraReplaces"), extra->replacesStandard);
        }
        auto opening = appNavigationPod().openDynamicHeightModal(
            PageScreen{QUrl(QStringLiteral("qrc:/Tavirol/shared/components/TermActionsModal.qml")), properties},
            ModalRouteName::termActionsMenu);
        const QVariant result = co_await opening;
        // Closing the sheet in another way gives a different result, and the extra action is then
        // skipped.
        if (!extra || !extra->run || result.toString() != QLatin1String("extra")) co_return;
        auto running = extra->run();
        co_await running;
    }
};
}  // namespace

const Pod<TermActionsMenu> termActionsMenuPod([] { return std::make_shared<TermActionsSheetMenu>(); });

QString TermInDeckStates::toString(TermInDeckStateButtonColor c) {
    return c == TermInDeckStateButtonColor::primary ? QStringLiteral("TermInDeckStateButtonColor.primary")
                                                    : QStringLiteral("TermInDeckStateButtonColor.tertiary");
}

QString TermInDeckStates::toString(TermInDeckStateButtonSize) { return QStringLiteral("TermInDeckStateButtonSize.normal"); }

QString TermInDeckStates::name(TermInDeckState s) {
    switch (s) {
        case TermInDeckState::adding: return QStringLiteral("adding");
        case TermInDeckState::added: return QStringLiteral("added");
        case TermInDeckState::inDeck: return QStringLiteral("inDeck");
        case TermInDeckState::notInDeckPrimary: return QStringLiteral("notInDeckPrimary");
        case TermInDeckState::notInDeckTertiary: return QStringLiteral("notInDeckTertiary");
    }
    // Reached only by a value outside the enum. The switch has no default, so compilers can warn
    // when a new state lacks a name.
    return {};
}

// The colour counts only for an entry outside the deck: with inDeck true and the check off the
// result is inDeck for primary and tertiary alike.
TermInDeckState TermInDeckStates::restingState(bool inDeck, bool checkWhenInDeck, TermInDeckStateButtonColor color) {
    if (inDeck) return checkWhenInDeck ? TermInDeckState::added : TermInDeckState::inDeck;
    return color == TermInDeckStateButtonColor::primary ? TermInDeckState::notInDeckPrimary
                                                        : TermInDeckState::notInDeckTertiary;
}

// Adding wins over the lookup, because a refresh during the save can already have set found_ while
// the spinner should stay.
TermInDeckState TermInDeckStates::stateOf(bool adding, bool inDeck, bool checkWhenInDeck,
                                          TermInDeckStateButtonColor color) {
    return adding ? TermInDeckState::adding : restingState(inDeck, checkWhenInDeck, color);
}

TermInDeckStateButtonModel::TermInDeckStateButtonModel(QObject* parent) : QObject(parent) {
    try {
        // If the service can't be reached, the model still works but doesn't follow later changes
        // to the words.
        connect(&wordsServicePod(), &WordsService::changed, this, &TermInDeckStateButtonModel::refresh);
    } catch (const std::exception& e) {
        termInDeckStateLog().error(QStringLiteral("No term store"), e);
    }
}

void TermInDeckStateButtonModel::setEntry(const TermInformation& entry) {
    entry_ = entry;
    refresh();
}

void TermInDeckStateButtonModel::setColor(TermInDeckStateButtonColor c) {
    if (c == color_) return;
    color_ = c;
    emit changed();
}

void TermInDeckStateButtonModel::setCheckWhenInDeck(bool v) {
    if (v == checkWhenInDeck_) return;
    checkWhenInDeck_ = v;
    emit changed();
}

// A failed lookup clears found_, so the button doesn't keep the answer for an earlier entry.
// changed() is emitted on both paths, even when the result is the same.
void TermInDeckStateButtonModel::refresh() {
    try {
        found_ = wordsServicePod().findExistingTermInCurrentDeck(entry_.dictionarySenseId, entry_.text,
                                                                  entry_.translation);
    } catch (const std::exception& e) {
        found_.reset();
        termInDeckStateLog().error(QStringLiteral("Deck lookup failed"), e);
    }
    emit changed();
}

TermInDeckState TermInDeckStateButtonModel::state() const {
    return TermInDeckStates::stateOf(adding_, inDeck(), checkWhenInDeck_, color_);
}

QString TermInDeckStateButtonModel::restingStateName() const {
    return TermInDeckStates::name(TermInDeckStates::restingState(inDeck(), checkWhenInDeck_, color_));
}

// Must agree with the early return in tapAsync(), or the view would offer a tap that does nothing.
bool TermInDeckStateButtonModel::tappable() const {
    const auto s = state();
    return s != TermInDeckState::adding && s != TermInDeckState::added;
}

void TermInDeckStateButtonModel::tap() {
    // A QCoro task starts at once and runs on after its handle is dropped, so nothing has to wait
    // here.
    auto running = tapAsync();
    Q_UNUSED(running);
}

QCoro::Task<void> TermInDeckStateButtonModel::tapAsync() {
    const auto s = state();
    if (s == TermInDeckState::adding || s == TermInDeckState::added) co_return;
    if (s == TermInDeckState::inDeck) {
        QPointer<TermInDeckStateButtonModel> self(this);
        try {
            // The sheet gets its own shared pointer, so a refresh that replaces found_ meanwhile
            // doesn't take the term away from it.
            auto open = termActionsMenuPod().open(found_);
            co_await open;
        } catch (const std::exception& e) {
            termInDeckStateLog().error(QStringLiteral("Term actions failed"), e);
        }
        co_return;
    }
    auto adding = add();
    co_await adding;
}

QCoro::Task<void> TermInDeckStateButtonModel::add() {
    if (adding_) co_return;
    // Set before the first suspension, so a second tap during the save returns early instead of
    // saving twice.
    adding_ = true;
    emit changed();
    // The model can be destroyed while the save is pending; after the wait its members are reached
    // only through this pointer.
    QPointer<TermInDeckStateButtonModel> self(this);
    std::shared_ptr<WordIsar> saved;
    try {
        auto save = wordsServicePod().saveTermWithInformation(WordIsarSource::unknown, entry_);
        saved = co_await save;
    } catch (const std::exception& e) {
        termInDeckStateLog().error(QStringLiteral("Adding the term failed"), e);
        if (self) {
            self->adding_ = false;
            emit self->changed();
        }
        // The toast doesn't need the model, so the user hears of the failure even when the button
        // is gone.
        toastServicePod().showTranslatedErrorToast(QStringLiteral("common.errors.unknown"));
        co_return;
    }
    {
        auto haptic = appHapticsPod().lightImpact();
        Q_UNUSED(haptic);
    }
    // The term is saved by now, so a missing sound is only logged and the add goes on.
    try {
        textToSpeechPod().playWordAddedSound();
    } catch (const std::exception& e) {
        termInDeckStateLog().warning(QStringLiteral("No word-added sound"), e);
    }
    if (saved) {
        const QString text = i18nServicePod().translate(QStringLiteral("term_addition.toasts.success"),
                                                        {WordIsarX::displayText(*saved)});
        toastServicePod().showSuccessToast(text);
    }
    if (!self) co_return;
    // The callback runs while the state still reads adding. The flag is cleared before refresh(),
    // so the changed() sent there already carries the final state.
    if (saved && self->onAdded_) self->onAdded_(*saved);
    self->adding_ = false;
    self->refresh();
    emit self->added();
}

}  // namespace tavirol
