#pragma once
// The deck page of its owner: the deck (followed in the database) with its share, its words
// in a word-list view of its own, adding and removing words, sending the deck as a card
// with its link, choosing who may open it, and taking the deck out of sharing. Every action
// runs through one busy flag; a failure becomes one toast chosen by showDeckShareError.
#include "features/shared_list/new_deck_model.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

class MyDeckModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The route's "listId"; -1 finds no list.
    Q_PROPERTY(double listId READ listId WRITE setListId NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool found READ found NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    // "By you (Ann) · 3 words"
    Q_PROPERTY(QString ownerLine READ ownerLine NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    Q_PROPERTY(bool hidden READ hidden NOTIFY changed)
    Q_PROPERTY(bool hasShare READ hasShare NOTIFY changed)
    // The share's visibility; "private" without a share.
    Q_PROPERTY(QString visibility READ visibility NOTIFY changed)
    Q_PROPERTY(QString shareCode READ shareCode NOTIFY changed)
    Q_PROPERTY(int openedCount READ openedCount NOTIFY changed)
    Q_PROPERTY(int wordCount READ wordCount NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(tavirol::WordListViewModel* wordsView READ wordsView CONSTANT)
public:
    explicit MyDeckModel(QObject* parent = nullptr);

    double listId() const { return double(listId_); }
    void setListId(double id);
    bool loading() const { return !deckRead_; }
    bool found() const { return deck_.has_value(); }
    QString name() const { return deck_ ? deck_->wordListName : QString(); }
    QString ownerLine() const;
    QString description() const { return share_ ? share_->description.trimmed() : QString(); }
    bool hidden() const { return share_ && share_->hidden; }
    bool hasShare() const { return share_.has_value(); }
    QString visibility() const;
    QString shareCode() const { return share_ ? share_->code : QString(); }
    int openedCount() const { return share_ ? int(share_->openedCount) : 0; }
    int wordCount() const { return deck_ ? int(deck_->words.size()) : 0; }
    bool busy() const { return busy_; }
    WordListViewModel* wordsView() const { return wordsView_; }
    const std::optional<WordList>& deck() const { return deck_; }
    const std::optional<TermListShare>& share() const { return share_; }

    // Opens the sheet that asks how to add words.
    Q_INVOKABLE void addWords();
    // The two ways of adding: the picker, or the add-a-word screen.
    Q_INVOKABLE void pickWords();
    Q_INVOKABLE void addNewWord();
    // Without a share or with a private one: the visibility sheet; else sends the card.
    Q_INVOKABLE void sendToFriend(QQuickItem* context);
    // The sheet that chooses who may open the deck.
    Q_INVOKABLE void chooseVisibility();
    // The sheet that renames the deck and edits its share's description.
    Q_INVOKABLE void editDetails();
    Q_INVOKABLE void copyLink();
    // Asks for confirmation, then stops sharing the deck and leaves the page.
    Q_INVOKABLE void deleteDeck();

    // Ignored while busy; sets busy, waits, toasts a failure, clears busy.
    QCoro::Task<void> run(std::function<QCoro::Task<void>()> action);
    QCoro::Task<void> removeWords(std::vector<WordIsar> terms);
    QCoro::Task<void> stopSharing();

signals:
    void changed();
    // The deck is no longer shared: the page leaves.
    void left();

private:
    void follow();
    void readShare();

    std::int64_t listId_ = -2;
    bool deckRead_ = false;
    std::optional<WordList> deck_;
    std::optional<TermListShare> share_;
    bool busy_ = false;
    std::shared_ptr<WordListScope> scope_;
    WordListViewModel* wordsView_ = nullptr;
    FamilySubscription sharesSubscription_;
    QObject* listening_ = nullptr;
};

}  // namespace tavirol
