#pragma once
// The view models of the add-a-term screens: the result cards under the text field, the
// screen that holds them, the manual add form's save and the success screen's term.
#include "features/term_addition/term_addition_state.h"
#include "features/term_view/term_in_deck_state.h"
#include "features/term_view/term_view_grid.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

// The translation shown on a card and the others: the main result's translations
// (trimmed, no empties, repeats in another letter case dropped), else those of the first
// alternative that has any, else the main result's translation alone (none when empty).
struct ResolvedTranslations {
    std::optional<QString> shown;
    std::vector<QString> others;
    bool operator==(const ResolvedTranslations&) const = default;
};
ResolvedTranslations resolveTranslations(const std::vector<TermInformation>& alternatives, const TermInformation& main);

// The card key of an alternative: its dictionary sense key, else "term-<local id>".
QString termAdditionCardKey(const TermInformation& entry);

// One result card: its term grid and, once there is a result, its add button.
class TermAdditionCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by TermAdditionScreenModel")
    Q_PROPERTY(QString cardKey READ cardKey CONSTANT)
    Q_PROPERTY(tavirol::TermViewGridModel* grid READ grid CONSTANT)
    Q_PROPERTY(bool placeholder READ placeholder CONSTANT)
    Q_PROPERTY(tavirol::TermInDeckStateButtonModel* addButton READ addButton CONSTANT)
public:
    // Without an entry the card only shows its grid (the typed text while looking it up).
    TermAdditionCardModel(QString key, TermViewGridData grid, std::optional<TermInformation> entry,
                          TermInDeckStateButtonColor color, QObject* parent);
    QString cardKey() const { return key_; }
    TermViewGridModel* grid() { return &grid_; }
    const TermViewGridData& gridData() const { return grid_.data(); }
    bool placeholder() const { return !entry_; }
    TermInDeckStateButtonModel* addButton() const { return button_; }
    // What the add button saves.
    const std::optional<TermInformation>& entry() const { return entry_; }

signals:
    // A save through the add button succeeded.
    void saved(std::int64_t termId);

private:
    QString key_;
    TermViewGridModel grid_;
    std::optional<TermInformation> entry_;
    TermInDeckStateButtonModel* button_ = nullptr;
};

// The photo of an object that the main card's term is to carry as its own picture: the
// kept file's name and the time the photo was taken.
struct TermAdditionOwnPhoto {
    QString file;
    Instant takenAt;
    bool operator==(const TermAdditionOwnPhoto&) const = default;
};

// The add-term screen: the shared add-term state and the cards built from it.
class TermAdditionScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tavirol::TermAdditionStateNotifier* state READ state CONSTANT)
    Q_PROPERTY(QObject* mainCard READ mainCard NOTIFY cardsChanged)
    Q_PROPERTY(QVariantList alternatives READ alternatives NOTIFY cardsChanged)
    Q_PROPERTY(QString selectedKey READ selectedKey NOTIFY selectedKeyChanged)
    Q_PROPERTY(bool showMainCard READ showMainCard NOTIFY cardsChanged)
    Q_PROPERTY(bool showAlternatives READ showAlternatives NOTIFY cardsChanged)
    Q_PROPERTY(bool showSkeletons READ showSkeletons NOTIFY cardsChanged)
    Q_PROPERTY(bool showAddOwn READ showAddOwn NOTIFY cardsChanged)
    Q_PROPERTY(bool showDisclaimer READ showDisclaimer NOTIFY cardsChanged)
    Q_PROPERTY(bool canReport READ canReport NOTIFY cardsChanged)
public:
    explicit TermAdditionScreenModel(QObject* parent = nullptr);

    // Sets or clears the own photo that the main card shows and saves with its term (the
    // card is built again).
    void setOwnPhoto(std::optional<TermAdditionOwnPhoto> photo);
    const std::optional<TermAdditionOwnPhoto>& ownPhoto() const { return ownPhoto_; }

    TermAdditionStateNotifier* state() const { return handle_.get(); }
    QObject* mainCard() const { return main_; }
    QVariantList alternatives() const;
    QString selectedKey() const { return selected_; }
    bool showMainCard() const;
    bool showAlternatives() const;
    bool showSkeletons() const;
    bool showAddOwn() const { return !handle_->termText().isEmpty(); }
    bool showDisclaimer() const;
    bool canReport() const;

    // The route's extra value: a TermSavedCallback, when the opener passed one.
    Q_INVOKABLE void setRouteExtra(const QVariant& extra);
    Q_INVOKABLE void select(const QString& key);
    Q_INVOKABLE void openManual();
    Q_INVOKABLE void openReport();
    // The text field gained focus: the feature reveal is told once per screen.
    Q_INVOKABLE void fieldFocused();

signals:
    void cardsChanged();
    void selectedKeyChanged();
    // The main card saved its term with the own photo.
    void ownPhotoUsed();

private:
    void rebuild();
    void onSaved(std::int64_t termId);

    std::shared_ptr<TermAdditionStateNotifier> handle_;
    TermAdditionCardModel* main_ = nullptr;
    std::vector<TermAdditionCardModel*> alternatives_;
    QString selected_;
    bool revealed_ = false;
    std::optional<TermAdditionOwnPhoto> ownPhoto_;
};

// The callback a screen opening "termAddition" passes as the route's extra value.
struct TermSavedCallback {
    std::function<void(const WordRef&)> call;
};

// Whether two term texts name the same term for the manual draft: trimmed, in any letter case.
bool isSameManualTerm(const QString& a, const QString& b);

// Saving the manual add form. Made when the manual screen opens: when the draft's
// translation, example and definition were written for another term, they start empty.
// Gone when the screen is left, which records the term field's text as the draft's term.
class TermAdditionManualModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tavirol::TermAdditionStateNotifier* state READ state CONSTANT)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
public:
    explicit TermAdditionManualModel(QObject* parent = nullptr);
    ~TermAdditionManualModel() override;
    TermAdditionStateNotifier* state() const { return handle_.get(); }
    // Both the term and the translation hold text once trimmed.
    bool canSave() const;
    bool saving() const { return saving_; }
    // The term as the form would save it: trimmed texts of the current pair's languages.
    TermInformation draft() const;
    QCoro::Task<void> submit();
    Q_INVOKABLE void save();
    // Set by the screen: whether it is still shown.
    std::function<bool()> isShown = [] { return true; };

signals:
    void changed();
    // The save succeeded; the screen closes itself and opens the success screen.
    void saved(qint64 termId);

private:
    std::shared_ptr<TermAdditionStateNotifier> handle_;
    bool saving_ = false;
};

// The success screen's term, followed while the screen lives.
class TermAdditionSuccessModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int termId READ termIdProperty WRITE setTermIdProperty NOTIFY changed)
    Q_PROPERTY(bool hasTerm READ hasTerm NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QString translation READ translation NOTIFY changed)
    Q_PROPERTY(QString prefix READ prefix NOTIFY changed)
    Q_PROPERTY(QString category READ category NOTIFY changed)
    Q_PROPERTY(QString transcription READ transcription NOTIFY changed)
    Q_PROPERTY(QString picture READ picture NOTIFY changed)
public:
    explicit TermAdditionSuccessModel(QObject* parent = nullptr) : QObject(parent) {}
    qint64 termId() const { return termId_; }
    int termIdProperty() const { return static_cast<int>(termId_); }
    void setTermIdProperty(int id) { setTermId(id); }
    void setTermId(qint64 id);
    bool hasTerm() const { return term_.has_value(); }
    // The texts as shown: the term's information holds them, the term's own fields are older.
    QString text() const { return term_ ? WordIsarX::displayText(*term_) : QString(); }
    QString translation() const { return term_ ? WordIsarX::displayTranslation(*term_) : QString(); }
    QString prefix() const;
    QString category() const;
    QString transcription() const;
    QString picture() const;
    Q_INVOKABLE void addMore();
    Q_INVOKABLE void close();

signals:
    void changed();

private:
    qint64 termId_ = 0;
    std::optional<WordIsar> term_;
};

}  // namespace tavirol

Q_DECLARE_METATYPE(tavirol::TermSavedCallback)
