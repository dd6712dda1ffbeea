#pragma once
// The view models of the legacy public decks' screens: the paged, searchable list of all
// decks (PublicDeckSectionModel) and the sheet of one deck (PublicDeckViewModel), with the
// opener of that sheet.
#include "features/public_deck/public_decks_service.h"
#include "shared/models/word_list.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

// One deck as the screens draw it: {id, name, description, termsCount, downloadsCount,
// isPublic, ownerName, ownerImage, ownerKnown, isUserOwnDeck}.
QVariantMap publicDeckItem(const PublicDeckAllInfoModel& deck);

class PublicDeckSectionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // "loading", "error" or "data".
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QVariantList decks READ decks NOTIFY changed)
    Q_PROPERTY(bool hasMoreDecks READ hasMoreDecks NOTIFY changed)
    Q_PROPERTY(bool showClear READ showClear NOTIFY changed)
public:
    explicit PublicDeckSectionModel(QObject* parent = nullptr);

    QString status() const;
    QVariantList decks() const;
    bool hasMoreDecks() const;
    bool showClear() const;

    Q_INVOKABLE void search(const QString& text);
    Q_INVOKABLE void resetSearch();
    Q_INVOKABLE void loadMore();
    Q_INVOKABLE void openDeck(int index);

signals:
    void changed();

private:
    void follow();
    std::shared_ptr<PublicDecksService> service_;
    QMetaObject::Connection connection_;
    FamilySubscription serviceSubscription_;
    DevLogger log_{QStringLiteral("public_deck_section")};
};

// The notes above a deck opened from a link: no full account, or a pair the user does not
// have as the current one.
struct PublicDeckViewNotes {
    bool noUserAccount = false;
    std::optional<LanguagePair> mismatchPair;
};

class PublicDeckViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap deck READ deckItem NOTIFY changed)
    Q_PROPERTY(bool hideInteractivity READ hideInteractivity NOTIFY changed)
    // "loading", "error" or "data".
    Q_PROPERTY(QString termsStatus READ termsStatus NOTIFY changed)
    // {text, translation, example, english, mark: "have", "chosen" or "add"}.
    Q_PROPERTY(QVariantList terms READ terms NOTIFY changed)
    Q_PROPERTY(int chosenCount READ chosenCount NOTIFY changed)
    // "hidden", "disabled" or "enabled".
    Q_PROPERTY(QString goToListState READ goToListState NOTIFY changed)
    Q_PROPERTY(bool adding READ adding NOTIFY changed)
    Q_PROPERTY(bool noUserAccountNote READ noUserAccountNote CONSTANT)
    // The pair (its text form) of the mismatched-course note, or "" without that note.
    Q_PROPERTY(QString mismatchPairNote READ mismatchPairNote CONSTANT)
    // The key of the sheet that shows this deck (set by the sheet).
    Q_PROPERTY(int sheetKey READ sheetKey WRITE setSheetKey NOTIFY changed)
public:
    explicit PublicDeckViewModel(QObject* parent = nullptr);
    PublicDeckViewModel(PublicDeckAllInfoModel deck, bool hideInteractivity, QObject* parent = nullptr);

    QVariantMap deckItem() const { return publicDeckItem(deck_); }
    bool hideInteractivity() const { return hideInteractivity_; }
    QString termsStatus() const { return termsStatus_; }
    bool noUserAccountNote() const { return notes_.noUserAccount; }
    QString mismatchPairNote() const { return notes_.mismatchPair ? LanguagePairX::stringValue(*notes_.mismatchPair) : QString(); }
    void setNotes(PublicDeckViewNotes notes) { notes_ = std::move(notes); }
    const PublicDeckViewNotes& notes() const { return notes_; }
    QVariantList terms() const;
    int chosenCount() const { return static_cast<int>(chosen_.size()); }
    QString goToListState() const { return goToListState_; }
    bool adding() const { return adding_; }
    int sheetKey() const { return sheetKey_; }
    void setSheetKey(int key) { sheetKey_ = key; }
    const PublicDeckAllInfoModel& deck() const { return deck_; }

    // Records the visit (unless `recordVisit` is false) and loads the terms and the deck's
    // word list.
    void start(bool recordVisit = true);
    QCoro::Task<void> loadTerms();
    QCoro::Task<void> loadWordList();

    Q_INVOKABLE void toggle(int index);
    Q_INVOKABLE void addChosen();
    // False when the terms stay (nothing chosen, or the adding failed).
    QCoro::Task<bool> addChosenAsync();
    Q_INVOKABLE void goToList();
    Q_INVOKABLE void edit();
    Q_INVOKABLE void share();

signals:
    void changed();
    // The sheet closes itself.
    void closeRequested();

private:
    bool alreadyHave(const PublicDeckTermModel& term) const;

    PublicDeckAllInfoModel deck_;
    bool hideInteractivity_ = false;
    PublicDeckViewNotes notes_;
    QString termsStatus_ = QStringLiteral("loading");
    PublicDeckTermList terms_;
    std::vector<int> chosen_;  // indexes into terms_, in the order of choosing
    QString goToListState_ = QStringLiteral("hidden");
    std::optional<std::int64_t> wordListId_;
    bool adding_ = false;
    int sheetKey_ = 0;
    DevLogger log_{QStringLiteral("public_deck_view")};
};

// Logs the select-content event and opens the deck's sheet; ends when it closes.
// A caller that recorded the visit itself (a link records its own source) passes
// `visitRecorded`, so the sheet does not record a second one.
QCoro::Task<void> openPublicDeckView(PublicDeckAllInfoModel deck, bool hideInteractivity = false,
                                     PublicDeckViewNotes notes = {}, bool visitRecorded = false);
// The deck sheet's view model while one is open, else null.
PublicDeckViewModel* openPublicDeckViewModel();
// The key of the deck sheet that is open, or 0.
int openPublicDeckViewSheetKey();

}  // namespace tavirol
