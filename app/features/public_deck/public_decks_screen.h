#pragma once
// The decks page of the explore tab:
// - PublicDecksSections: which sections show, from whether shared decks show (S) and
//   whether the old decks moved to shared lists;
// - PublicDecksScreenModel: those sections for the signed-in user, and the pull to refresh;
// - PublicDeckUserOwnedModel: the user's own legacy decks of the current pair (as "older"
//   decks beside the shared ones, or as the section of the user's decks).
#include "base/di/pod_family.h"
#include "features/public_deck/public_deck_providers.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

struct PublicDecksSections {
    bool sharedDecks = false;     // the user's shared decks
    bool ownLegacy = false;       // the user's legacy decks, as the user's decks
    bool olderOwnLegacy = false;  // the user's legacy decks, as older decks
    bool publicGrid = false;      // the public shared decks
    bool allLegacy = false;       // every legacy public deck
    // The title key of every legacy deck's section; "" keeps the section's own.
    QString allLegacyTitleKey;
    bool operator==(const PublicDecksSections&) const = default;

    static PublicDecksSections of(bool showSharedDecks, bool oldDecksMoved);
};

class PublicDecksScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool sharedDecks READ sharedDecks NOTIFY changed)
    Q_PROPERTY(bool ownLegacy READ ownLegacy NOTIFY changed)
    Q_PROPERTY(bool olderOwnLegacy READ olderOwnLegacy NOTIFY changed)
    Q_PROPERTY(bool publicGrid READ publicGrid NOTIFY changed)
    Q_PROPERTY(bool allLegacy READ allLegacy NOTIFY changed)
    Q_PROPERTY(QString allLegacyTitleKey READ allLegacyTitleKey NOTIFY changed)
public:
    explicit PublicDecksScreenModel(QObject* parent = nullptr);

    bool sharedDecks() const { return sections_.sharedDecks; }
    bool ownLegacy() const { return sections_.ownLegacy; }
    bool olderOwnLegacy() const { return sections_.olderOwnLegacy; }
    bool publicGrid() const { return sections_.publicGrid; }
    bool allLegacy() const { return sections_.allLegacy; }
    QString allLegacyTitleKey() const { return sections_.allLegacyTitleKey; }

    // The legacy browsing, the user's shares and the public pages load again.
    Q_INVOKABLE void refresh();

signals:
    void changed();

private:
    void rebuild();
    PublicDecksSections sections_;
};

class PublicDeckUserOwnedModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool older READ older WRITE setOlder NOTIFY changed)
    // "loading", "error" or "data"
    Q_PROPERTY(QString status READ status NOTIFY changed)
    // publicDeckItem maps
    Q_PROPERTY(QVariantList decks READ decks NOTIFY changed)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    // Creating without a reward was revealed (false until known).
    Q_PROPERTY(bool createRevealed READ createRevealed NOTIFY changed)
    // The section shows at all: older decks only once loaded and not empty.
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(bool showsCreateButton READ showsCreateButton NOTIFY changed)
    Q_PROPERTY(bool showsDescription READ showsDescription NOTIFY changed)
    Q_PROPERTY(bool showsCreateCard READ showsCreateCard NOTIFY changed)
public:
    explicit PublicDeckUserOwnedModel(QObject* parent = nullptr);

    bool older() const { return older_; }
    void setOlder(bool older);
    QString status() const { return status_; }
    QVariantList decks() const;
    bool signedIn() const;
    bool createRevealed() const { return createRevealed_; }
    bool shown() const { return !older_ || (status_ == QStringLiteral("data") && !decks_.empty()); }
    bool showsCreateButton() const { return signedIn() && !older_; }
    bool showsDescription() const { return !older_ && !createRevealed_; }
    bool showsCreateCard() const { return status_ == QStringLiteral("data") && decks_.empty() && createRevealed_; }

    Q_INVOKABLE void openDeck(int index);
    // Pushes the legacy deck editor, then reveals the create feature.
    Q_INVOKABLE void create();

signals:
    void changed();

private:
    void load();
    void follow();
    void readRevealed();

    bool older_ = false;
    QString status_ = QStringLiteral("loading");
    PublicDeckList decks_;
    bool createRevealed_ = false;
    std::uint64_t generation_ = 0;
    PublicDeckPairKey pair_;
    FamilySubscription decksSubscription_;
    FamilySubscription revealSubscription_;
};

}  // namespace tavirol
