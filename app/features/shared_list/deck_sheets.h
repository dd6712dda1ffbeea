#pragma once
// The small sheets of a user's own decks and the view models behind them:
// - DeckVisibilityModel: who may open a deck ("deckVisibility"), applying a choice at once;
// - DeckLinkRowModel: a deck's link without its scheme, and copying the whole link;
// - CreateDeckModel: starting a deck ("createSharedDeck"), or the sign-up card for users who
//   may not share;
// - PickDeckListModel: the user's lists with words to make a deck from ("pickDeckList");
// - DeckDetailsModel: renaming a deck and editing its share's description ("deckDetails").
// Logs go to "deck-sheets".
#include "features/shared_list/deck_creator.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tavirol {

// The text a link row shows: the link without a leading "https://" or "http://" (lower
// case only); anything else unchanged.
QString deckLinkRowText(const QString& link);

// The sheets, opened 24 points from the sides and 32 from the bottom.
void openDeckVisibilitySheet(const WordList& deck);
void openCreateDeckSheet();
void openPickDeckListSheet();
void openDeckDetailsSheet(const WordList& deck, const std::optional<TermListShare>& share);

// The extra value of the visibility and details sheets (the visibility sheet reads the
// share itself).
struct DeckSheetArgs {
    WordList deck;
    std::optional<TermListShare> share;
};

class DeckVisibilityModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // DeckSheetArgs: the deck.
    Q_PROPERTY(QVariant routeExtra READ routeExtra WRITE setRouteExtra NOTIFY changed)
    // The share's visibility; "private" without a share.
    Q_PROPERTY(QString visibility READ visibility NOTIFY changed)
    // The visibility being applied, or "".
    Q_PROPERTY(QString pending READ pending NOTIFY changed)
    // A public share is being checked.
    Q_PROPERTY(bool checking READ checking NOTIFY changed)
    // The link is shown while a share that is not private exists.
    Q_PROPERTY(bool showsLink READ showsLink NOTIFY changed)
    Q_PROPERTY(QString shareCode READ shareCode NOTIFY changed)
public:
    explicit DeckVisibilityModel(QObject* parent = nullptr);

    QVariant routeExtra() const;
    void setRouteExtra(const QVariant& extra);
    void setDeck(WordList deck);
    QString visibility() const;
    QString pending() const { return pending_; }
    bool checking() const { return pending_ == QStringLiteral("public"); }
    bool showsLink() const { return share_ && share_->visibility != DeckVisibility::private_; }
    QString shareCode() const { return share_ ? share_->code : QString(); }
    const std::optional<TermListShare>& share() const { return share_; }

    // Shares the deck with that visibility, unless a change is pending or it is the current
    // one; completes when the answer is in.
    Q_INVOKABLE void choose(const QString& value);
    QCoro::Task<void> apply(DeckVisibility visibility);

signals:
    void changed();

private:
    void readShare();

    std::optional<WordList> deck_;
    std::optional<TermListShare> share_;
    QString pending_;
    FamilySubscription sharesSubscription_;
};

class DeckLinkRowModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY changed)
    // "…" while the link is made, "" when it could not be.
    Q_PROPERTY(QString text READ text NOTIFY changed)
public:
    explicit DeckLinkRowModel(QObject* parent = nullptr);

    QString code() const { return code_; }
    void setCode(const QString& code);
    QString text() const { return text_; }

    // Copies the whole link and says so; a failure shows the sharing error.
    Q_INVOKABLE void copy();

signals:
    void changed();

private:
    QCoro::Task<void> load(QString code);
    QString code_;
    QString text_;
};

class CreateDeckModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Nobody or an anonymous user is signed in: the sign-up card is shown.
    Q_PROPERTY(bool signUpFirst READ signUpFirst NOTIFY changed)
public:
    explicit CreateDeckModel(QObject* parent = nullptr);

    bool signUpFirst() const;

    // Each closes the sheet first (closeRequested), then goes on.
    Q_INVOKABLE void newDeck();
    Q_INVOKABLE void fromList();
    Q_INVOKABLE void signUp();

signals:
    void changed();
    void closeRequested();
};

class PickDeckListModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The user's lists with words, in order:
    // [{listId, name, count ("3 words"), shared, coverWords, coverUrls}]
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
public:
    explicit PickDeckListModel(QObject* parent = nullptr);

    QVariantList rows() const { return rows_; }
    bool empty() const { return rows_.isEmpty(); }

    // A shared list opens its deck page, another one the wizard with it.
    Q_INVOKABLE void open(double listId);
    // Back to the create sheet.
    Q_INVOKABLE void back();

signals:
    void changed();
    void closeRequested();

private:
    void rebuild();
    ShareMap shares() const;

    QVariantList rows_;
    FamilySubscription sharesSubscription_;
};

class DeckDetailsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // DeckSheetArgs.
    Q_PROPERTY(QVariant routeExtra READ routeExtra WRITE setRouteExtra NOTIFY changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY changed)
    // Only a shared deck has a description.
    Q_PROPERTY(bool descriptionEnabled READ descriptionEnabled NOTIFY changed)
    // The name's problem, once a save was tried; else "".
    Q_PROPERTY(QString nameError READ nameError NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
public:
    explicit DeckDetailsModel(QObject* parent = nullptr);

    QVariant routeExtra() const;
    void setRouteExtra(const QVariant& extra);
    void setArgs(DeckSheetArgs args);
    QString name() const { return name_; }
    void setName(const QString& name);
    QString description() const { return description_; }
    void setDescription(const QString& description);
    bool descriptionEnabled() const { return args_ && args_->share.has_value(); }
    QString nameError() const;
    bool saving() const { return saving_; }

    // Renames the deck, then updates the share's description when it changed; closes the
    // sheet on success.
    Q_INVOKABLE void save();
    QCoro::Task<void> saveNow();

signals:
    void changed();
    void closeRequested();

private:
    std::optional<DeckSheetArgs> args_;
    QString name_;
    QString description_;
    bool tried_ = false;
    bool saving_ = false;
    QMetaObject::Connection listsConnection_;
};

}  // namespace tavirol

Q_DECLARE_METATYPE(tavirol::DeckSheetArgs)
