#pragma once
// The driver of the new-deck wizard: three steps (name, words, who may open it), the
// chosen words, and finishing, which saves the deck as a word list of the user, shares it
// and replaces the wizard by the deck-ready page. One busy flag ("saving") covers the
// finish; a failure becomes one toast chosen by showDeckShareError and the wizard stays.
#include "features/shared_list/deck_creator.h"
#include "features/word_list/word_list_view_model.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>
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

// The extra value of the route "pickDeckWords": the deck's name, the terms already in it,
// and what receives the picked terms (in the order of the user's words) with the ids the
// picker showed.
struct PickDeckWordsArgs {
    QString deckName;
    QSet<std::int64_t> inDeck;
    std::function<void(std::vector<WordIsar>, QSet<std::int64_t>)> onDone;
};

// The word-list scope of a deck page: a scope of its own (with the deck's list id, or draft
// terms) and the view model of its word-list view, whose selection offers `remove`.
std::shared_ptr<WordListScope> makeDeckWordsScope(std::optional<std::int64_t> listId,
                                                  std::optional<std::vector<WordRef>> draft);
WordListExtraAction deckRemoveAction(std::function<QCoro::Task<void>(std::vector<WordRef>)> remove);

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
    // Until the start list's words are read.
    Q_PROPERTY(bool starting READ starting NOTIFY changed)
    // The route's extra value (DeckStart); set once, it starts the wizard.
    Q_PROPERTY(QVariant routeExtra READ routeExtra WRITE setRouteExtra NOTIFY changed)
    // "Step 2 of 3", with the name and the count where the step shows them.
    Q_PROPERTY(QString stepLabel READ stepLabel NOTIFY changed)
    // "Shown as ..." or the no-name text.
    Q_PROPERTY(QString shownAs READ shownAs NOTIFY changed)
    Q_PROPERTY(tavirol::WordListViewModel* wordsView READ wordsView CONSTANT)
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
    bool starting() const { return starting_; }
    QVariant routeExtra() const { return routeExtra_; }
    void setRouteExtra(const QVariant& extra);
    QString stepLabel() const;
    QString shownAs() const;
    WordListViewModel* wordsView() const { return wordsView_; }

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
    // Opens the picker over the user's words; its result is merged into the chosen words.
    Q_INVOKABLE void pick();
    // Opens the add-a-word screen; each term saved there joins the chosen words.
    Q_INVOKABLE void addNewWord();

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
    QCoro::Task<void> startFromRoute(std::optional<DeckStart> from);
    // The chosen words go to the words step's scope.
    void showWords();
    void showWordsNow();
    // Drops chosen words whose terms left the deck of the current course.
    void followDeck();

    int step_ = 0;
    QString name_;
    QString description_;
    QString ownerName_;
    DeckVisibility visibility_ = DeckVisibility::link;
    bool showNameError_ = false;
    bool saving_ = false;
    std::vector<WordIsar> words_;
    std::optional<WordList> saved_;
    bool starting_ = false;
    QVariant routeExtra_;
    std::shared_ptr<WordListScope> scope_;
    WordListViewModel* wordsView_ = nullptr;
    QSet<std::int64_t> deckIds_;
};

}  // namespace tavirol

Q_DECLARE_METATYPE(tavirol::DeckStart)
Q_DECLARE_METATYPE(tavirol::DeckReadyArgs)
Q_DECLARE_METATYPE(tavirol::PickDeckWordsArgs)
