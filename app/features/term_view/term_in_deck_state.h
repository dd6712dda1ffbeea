#pragma once
// The one button with which a dictionary entry becomes a saved term: it shows whether the
// entry is in the current course's deck, adds it when it is not and opens the term's actions
// when it is. A failed save is handled here: logged, shown as the toast
// "common.errors.unknown", and nothing else follows (no sound, haptic or callback).
#include "base/di/pod.h"
#include "shared/models/term_information.h"
#include "shared/models/word_isar.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

namespace tavirol {

enum class TermInDeckStateButtonColor { primary, tertiary };
enum class TermInDeckStateButtonSize { normal };
enum class TermInDeckState { adding, added, inDeck, notInDeckPrimary, notInDeckTertiary };

namespace TermInDeckStates {
// "TermInDeckStateButtonColor.<name>", "TermInDeckStateButtonSize.<name>"
QString toString(TermInDeckStateButtonColor c);
QString toString(TermInDeckStateButtonSize s);
QString name(TermInDeckState s);
// The first row that applies: adding, added (check on and in the deck), in deck, not in deck.
TermInDeckState stateOf(bool adding, bool inDeck, bool checkWhenInDeck, TermInDeckStateButtonColor color);
// The state under the spinner while adding.
TermInDeckState restingState(bool inDeck, bool checkWhenInDeck, TermInDeckStateButtonColor color);
}  // namespace TermInDeckStates

// An action a host screen adds to a term's actions sheet: its label key and icon name,
// whether it replaces the standard actions, and what a tap on it runs once the sheet closed.
struct TermActionsExtra {
    QString label;
    QString iconPath;
    bool replacesStandard = false;
    std::function<QCoro::Task<void>()> run;
};

// Opens the actions sheet of a saved term, with the host's extra action when there is one,
// and completes when it closes (after the extra action ran, when it was tapped); by default
// the sheet of TermActionsModal.qml.
class TermActionsMenu {
public:
    virtual ~TermActionsMenu() = default;
    virtual QCoro::Task<void> open(std::shared_ptr<WordIsar> term, std::optional<TermActionsExtra> extra = std::nullopt) = 0;
};
extern const Pod<TermActionsMenu> termActionsMenuPod;

class TermInDeckStateButtonModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString state READ stateName NOTIFY changed)
    // The state under the spinner ("added", "inDeck", "notInDeckPrimary", ...).
    Q_PROPERTY(QString restingState READ restingStateName NOTIFY changed)
    Q_PROPERTY(bool adding READ adding NOTIFY changed)
    Q_PROPERTY(bool inDeck READ inDeck NOTIFY changed)
    Q_PROPERTY(bool tappable READ tappable NOTIFY changed)
    Q_PROPERTY(bool tertiary READ tertiary WRITE setTertiary NOTIFY changed)
    Q_PROPERTY(bool checkWhenInDeck READ checkWhenInDeck WRITE setCheckWhenInDeck NOTIFY changed)

public:
    using OnAdded = std::function<void(const WordIsar&)>;

    explicit TermInDeckStateButtonModel(QObject* parent = nullptr);

    void setEntry(const TermInformation& entry);
    const TermInformation& entry() const { return entry_; }
    void setOnAdded(OnAdded onAdded) { onAdded_ = std::move(onAdded); }
    void setColor(TermInDeckStateButtonColor c);
    bool tertiary() const { return color_ == TermInDeckStateButtonColor::tertiary; }
    void setTertiary(bool t) { setColor(t ? TermInDeckStateButtonColor::tertiary : TermInDeckStateButtonColor::primary); }
    bool checkWhenInDeck() const { return checkWhenInDeck_; }
    void setCheckWhenInDeck(bool v);

    TermInDeckState state() const;
    QString stateName() const { return TermInDeckStates::name(state()); }
    QString restingStateName() const;
    bool adding() const { return adding_; }
    bool inDeck() const { return static_cast<bool>(found_); }
    bool tappable() const;

    // Adds the entry or opens the actions of the term in the deck; the task ends when done.
    QCoro::Task<void> tapAsync();
    Q_INVOKABLE void tap();

signals:
    void changed();
    // After a successful add, with the saved term.
    void added();

private:
    void refresh();
    QCoro::Task<void> add();

    TermInformation entry_;
    OnAdded onAdded_;
    TermInDeckStateButtonColor color_ = TermInDeckStateButtonColor::primary;
    bool checkWhenInDeck_ = false;
    bool adding_ = false;
    std::shared_ptr<WordIsar> found_;
};

}  // namespace tavirol
