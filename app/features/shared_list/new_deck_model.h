#pragma once
// The driver of the new-deck wizard: three steps (name, words, who may open it), the
// chosen words, and finishing, which saves the deck as a word list of the user, shares it
// and replaces the wizard by the deck-ready page. One busy flag ("saving") covers the
// finish; a failure becomes one toast chosen by showDeckShareError and the wizard stays.
#include "features/shared_list/deck_creator.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <vector>

namespace tavirol {

// The extra value of the route "newSharedDeck": the list the deck starts from.
struct DeckStart {
    WordList list;
};

// The extra value of the route "sharedDeckReady".
struct DeckReadyArgs {
    WordList list;
    TermListShare share;
};

class NewDeckModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int step READ step NOTIFY changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY changed)
    Q_PROPERTY(QString visibility READ visibility WRITE setVisibility NOTIFY changed)
    Q_PROPERTY(QString ownerName READ ownerName WRITE setOwnerName NOTIFY changed)
    Q_PROPERTY(QString nameError READ nameError NOTIFY changed)
    Q_PROPERTY(int wordCount READ wordCount NOTIFY changed)
    Q_PROPERTY(bool canGoOn READ canGoOn NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
public:
    explicit NewDeckModel(QObject* parent = nullptr);

    // Starts from an existing list: its name and words, and its share's description and
    // visibility when it has one.
    QCoro::Task<void> start(std::optional<DeckStart> from);

    int step() const { return step_; }
    QString name() const { return name_; }
    void setName(const QString& name);
    QString description() const { return description_; }
    void setDescription(const QString& description);
    QString visibility() const { return DeckVisibilities::value(visibility_); }
    void setVisibility(const QString& value);
    QString ownerName() const { return ownerName_; }
    void setOwnerName(const QString& name);
    // The name's error text once the user tried to leave the name step; else "".
    QString nameError() const;
    int wordCount() const { return int(words_.size()); }
    bool canGoOn() const;
    bool saving() const { return saving_; }

    const std::vector<WordIsar>& words() const { return words_; }
    const std::optional<WordList>& savedDeck() const { return saved_; }

    // Step 0: shows the name's error and stays while it has a problem; step 1: needs a
    // word; step 2: finish.
    Q_INVOKABLE void next();
    // One step back; on the first step the wizard closes.
    Q_INVOKABLE void back();
    // The keyboard's done action on the name field.
    Q_INVOKABLE void confirmName();

    void addWords(std::vector<WordIsar> terms);
    void setWords(std::vector<WordIsar> terms);
    void remove(const std::vector<WordIsar>& terms);
    void applyPicked(const std::vector<WordIsar>& picked, const QSet<std::int64_t>& shownIds);

    // Saves (creates the deck once, then updates that same list) and shares; completes when
    // done, whatever the outcome.
    QCoro::Task<void> finish();

signals:
    void changed();
    // The wizard is done: the deck and its share (the page is then replaced).
    void finished(const QVariant& deckReady);
    void closeRequested();

private:
    QCoro::Task<WordList> saveList();

    int step_ = 0;
    QString name_;
    QString description_;
    QString ownerName_;
    DeckVisibility visibility_ = DeckVisibility::link;
    bool showNameError_ = false;
    bool saving_ = false;
    std::vector<WordIsar> words_;
    std::optional<WordList> saved_;
};

}  // namespace tavirol

Q_DECLARE_METATYPE(tavirol::DeckStart)
Q_DECLARE_METATYPE(tavirol::DeckReadyArgs)
