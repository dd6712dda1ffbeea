#pragma once
// The view model of a word-list view (the word-list screen, and later the deck screens):
// the current list's name, the status tabs with their counts, the search text, the active
// filters and the sort order's name, the shown terms as a list model, the selection mode
// with its bulk actions, and the footer (actions, practise, or bring all back).
#include "features/word_list/word_list_context.h"
#include "services/logger/logger_service.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

// The shown terms, one row per term, keyed by its id.
class WordListTermsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by WordListViewModel")
public:
    // ViewRole ("view") hands each row the view model that shows it, so that a row needs no
    // outer id (which no longer resolves while the rows outlive their list for a moment).
    enum Role { TermIdRole = Qt::UserRole + 1, SelectedRole, LearnedRole, HistoryRole, TextRole, ViewRole };
    // `view` is the view model that owns the rows' model; it is not the QObject parent.
    explicit WordListTermsModel(QObject* view = nullptr) : view_(view) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(terms_.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setTerms(std::vector<WordRef> terms, const std::vector<std::int64_t>& selected);
    void setSelected(const std::vector<std::int64_t>& selected);
    const std::vector<WordRef>& terms() const { return terms_; }

private:
    QObject* view_ = nullptr;
    std::vector<WordRef> terms_;
    std::vector<bool> selected_;
};

class WordListViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The route's list id; a negative value is none (the context keeps its list).
    Q_PROPERTY(double wordListId READ wordListId WRITE setWordListId NOTIFY wordListIdChanged)
    Q_PROPERTY(QString title READ title NOTIFY listChanged)
    Q_PROPERTY(bool titleLoaded READ titleLoaded NOTIFY listChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY termsChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY termsChanged)
    // [{label, count (absent while loading), value}] for the pill tabs
    Q_PROPERTY(QVariantList tabs READ tabs NOTIFY termsChanged)
    Q_PROPERTY(QString statusTab READ statusTab NOTIFY stateChanged)
    Q_PROPERTY(bool learnedTab READ learnedTab NOTIFY stateChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY stateChanged)
    Q_PROPERTY(int filterCount READ filterCount NOTIFY stateChanged)
    // [{name, text}] in the declaration order of the filters
    Q_PROPERTY(QVariantList activeFilters READ activeFilters NOTIFY stateChanged)
    Q_PROPERTY(QString sortLabel READ sortLabel NOTIFY termsChanged)
    Q_PROPERTY(QString sortName READ sortName NOTIFY termsChanged)
    Q_PROPERTY(QObject* terms READ terms CONSTANT)
    Q_PROPERTY(int shownCount READ shownCount NOTIFY termsChanged)
    // "" (terms shown), "noFilterMatches" or "empty"
    Q_PROPERTY(QString emptyKind READ emptyKind NOTIFY termsChanged)
    Q_PROPERTY(bool selectionMode READ selectionMode NOTIFY selectionChanged)
    // Whether the user can switch the selection mode: off for the deck-word picker, which is
    // always selecting (and whose deselect-all keeps the terms search and filters hide).
    Q_PROPERTY(bool canToggleSelection READ canToggleSelection NOTIFY selectionChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    Q_PROPERTY(bool allShownSelected READ allShownSelected NOTIFY selectionChanged)
    // "selection", "bringBack", "practise" or "" (nothing)
    Q_PROPERTY(QString footerMode READ footerMode NOTIFY footerChanged)
    Q_PROPERTY(int practiseCount READ practiseCount NOTIFY footerChanged)
    Q_PROPERTY(int practiseExtraCount READ practiseExtraCount NOTIFY footerChanged)
    Q_PROPERTY(bool starting READ starting NOTIFY footerChanged)
    // Which details the tiles show: {showTerm, showTranslation, showPartOfSpeech,
    // showTranscription, showSoundsLike, showPicture, showDefinition, showExample,
    // showMemoryBar, showLearningStats}
    Q_PROPERTY(QVariantMap card READ card NOTIFY cardChanged)
    // The list is about answers (learned tab, an answers or times-practised filter, or an
    // order by answers): tiles show the answer chips in place of the memory bar.
    Q_PROPERTY(bool aboutAnswers READ aboutAnswers NOTIFY cardChanged)
    // "none", "mistakes" or "successRate", from the sort order
    Q_PROPERTY(QString answersFocus READ answersFocus NOTIFY cardChanged)
    // The host's extra action of the bulk-actions sheet (deck screens): whether there is
    // one, its label for the selected count, its icon's name, and whether the standard
    // actions show beside it.
    Q_PROPERTY(bool hasExtraAction READ hasExtraAction NOTIFY extraActionChanged)
    Q_PROPERTY(QString extraActionLabel READ extraActionLabel NOTIFY selectionChanged)
    Q_PROPERTY(QString extraActionIcon READ extraActionIcon NOTIFY extraActionChanged)
    Q_PROPERTY(bool showStandardActions READ showStandardActions NOTIFY extraActionChanged)
    // While the actions sheet of one term is open (the list selector's tip hides meanwhile).
    Q_PROPERTY(bool termActionsOpen READ termActionsOpen NOTIFY termActionsOpenChanged)

public:
    explicit WordListViewModel(QObject* parent = nullptr);
    ~WordListViewModel() override;

    // A host with a scope of its own gives it before the view shows (deck screens).
    void setScope(std::shared_ptr<WordListScope> scope);
    // A host with an extra action on terms gives its carrier (deck screens); the view hands
    // it on to a single term's actions sheet.
    void setExtraActions(std::shared_ptr<const WordListExtraActions> extraActions);
    const WordListExtraActions* extraActions() const { return extraActions_.get(); }
    // A picker of words: the view stays in selection mode with these ids selected, and
    // neither a change of list, tab or filters nor a search drops a selected id.
    void startPicking(std::vector<std::int64_t> selected);
    bool picking() const { return picking_; }
    bool canToggleSelection() const { return !picking_; }
    WordListScope* scope() const { return scope_.get(); }

    double wordListId() const { return wordListId_; }
    void setWordListId(double id);
    QString title() const;
    bool titleLoaded() const;
    bool loading() const;
    bool failed() const;
    QVariantList tabs() const;
    QString statusTab() const;
    bool learnedTab() const;
    QString searchText() const { return searchText_; }
    void setSearchText(const QString& text);
    int filterCount() const;
    QVariantList activeFilters() const;
    QString sortLabel() const;
    QString sortName() const;
    QObject* terms() { return &shown_; }
    int shownCount() const { return int(shown_.terms().size()); }
    QString emptyKind() const;
    bool selectionMode() const { return selectionMode_; }
    int selectedCount() const { return int(selectedTerms().size()); }
    bool allShownSelected() const;
    QString footerMode() const;
    int practiseCount() const;
    int practiseExtraCount() const;
    bool starting() const { return starting_; }
    QVariantMap card() const;
    bool aboutAnswers() const;
    QString answersFocus() const;
    bool hasExtraAction() const;
    QString extraActionLabel() const;
    QString extraActionIcon() const;
    bool showStandardActions() const;
    bool termActionsOpen() const { return termActionsOpen_; }

    // The selected terms that tab and filters let through (search may hide some).
    std::vector<WordRef> selectedTerms() const;
    const std::vector<std::int64_t>& selectedIds() const { return selectedIds_; }

    Q_INVOKABLE void setStatusTab(const QString& tab);
    Q_INVOKABLE void toggleFilter(const QString& name);
    Q_INVOKABLE void clearFilters();
    Q_INVOKABLE void toggleSelectionMode();
    Q_INVOKABLE void toggleTerm(double id);
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void deselectAll();
    // The selected ids, for the sheets that act on them.
    Q_INVOKABLE QVariantList selectedTermIds() const;
    Q_INVOKABLE void practise();
    Q_INVOKABLE void bringAllBack();
    Q_INVOKABLE void markSelectedAsLearned();
    Q_INVOKABLE void markSelectedAsNeededToLearn();
    Q_INVOKABLE void deleteSelected();
    // The confirmations in front of deleting the selection and bringing all shown back.
    Q_INVOKABLE void confirmDeleteSelected();
    Q_INVOKABLE void confirmBringAllBack();
    // After the add-term flow saved a term: it joins the shown list when it is not in it.
    Q_INVOKABLE void termCreated(double termId);
    Q_INVOKABLE QString pluralText(const QString& key, int count) const;
    // Opens the add-term screen; a term saved there joins the list shown at the tap.
    Q_INVOKABLE void openCreateTerm();
    // Brings one learned term back into learning.
    Q_INVOKABLE void bringBack(double termId);
    // Opens the actions sheet of a shown term.
    Q_INVOKABLE void openTermActions(double termId);
    // Records that the user found the list selector.
    Q_INVOKABLE void revealGroupsSelection();
    // Runs the host's extra action on the selected terms, then empties the selection.
    Q_INVOKABLE void runExtraAction();
    QCoro::Task<void> applyExtraAction();

signals:
    void wordListIdChanged();
    void listChanged();
    void termsChanged();
    void stateChanged();
    void selectionChanged();
    void footerChanged();
    void cardChanged();
    void extraActionChanged();
    void termActionsOpenChanged();

private:
    void attach();
    void refreshShown();
    void refreshSelectionMarks();
    void pruneSelection();
    void resetSelection();
    QCoro::Task<void> runPractise();
    QCoro::Task<void> runMark(bool learned, std::vector<WordRef> terms);
    QCoro::Task<void> runDelete(std::vector<WordRef> terms);
    QCoro::Task<void> runTermActions(WordRef term);
    void setTermActionsOpen(bool open);
    void toast(bool success, const QString& text) const;

    std::shared_ptr<WordListScope> scope_;
    std::shared_ptr<const WordListExtraActions> extraActions_;
    bool watching_ = false;
    double wordListId_ = -1;
    QString searchText_;
    WordListTermsModel shown_{this};
    bool selectionMode_ = false;
    std::vector<std::int64_t> selectedIds_;
    std::optional<std::int64_t> lastListId_;
    WordListStatusTab lastTab_ = WordListStatusTab::all;
    bool starting_ = false;
    bool picking_ = false;
    bool termActionsOpen_ = false;
    DevLogger log_{QStringLiteral("word_list_view")};
};

}  // namespace tavirol
