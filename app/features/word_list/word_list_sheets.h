#pragma once
// View models of the word list's sheets: the list selector with its delete action, the
// create-list form, the sort sheet, the filter sheet, the two membership sheets and the
// card settings. Each works on the context of the view that opened it (the `view` given),
// else on the application-wide one.
#include "features/word_list/word_list_context.h"
#include "features/word_list/word_list_view_model.h"
#include "services/logger/logger_service.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

// The scope a sheet works on. Subclasses name it with its namespace, so that the QML type
// registrar finds it as their prototype.
class WordListSheetBase : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(tavirol::WordListViewModel* view READ view WRITE setView NOTIFY viewChanged)
public:
    explicit WordListSheetBase(QObject* parent = nullptr) : QObject(parent) {}
    WordListViewModel* view() const { return view_; }
    void setView(WordListViewModel* v);

signals:
    void viewChanged();
    void changed();

protected:
    WordListScope* scope() const;
    virtual void onScope() {}
    DevLogger log_{QStringLiteral("word_list_sheets")};

private:
    QPointer<WordListViewModel> view_;
    std::shared_ptr<WordListScope> appWide_;
    QMetaObject::Connection stateConnection_;
};

class WordListSelectorModel : public tavirol::WordListSheetBase {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // The user's lists could not be read.
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    // [{kind: "all" | "list" | "heading", id, label, count, selected, permanent}]
    Q_PROPERTY(QVariantList items READ items NOTIFY changed)
public:
    explicit WordListSelectorModel(QObject* parent = nullptr);
    bool loading() const;
    bool failed() const { return failed_; }
    QVariantList items() const;
    // -1: all words. Plays the light haptic.
    Q_INVOKABLE void choose(double listId);
    Q_INVOKABLE void deleteList(double listId, bool withWords);
    void setLists(std::vector<WordList> listing);

private:
    QCoro::Task<void> listen();

    std::optional<std::vector<WordList>> lists_;
    bool failed_ = false;
};

class CreateWordListModel : public tavirol::WordListSheetBase {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
public:
    explicit CreateWordListModel(QObject* parent = nullptr) : WordListSheetBase(parent) {}
    QString error() const;
    bool saving() const { return saving_; }
    Q_INVOKABLE void create(const QString& name);
    QCoro::Task<bool> submit(QString name);

signals:
    void created();

private:
    bool saving_ = false;
};

class WordListSortModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // [{title, rows: [{label, hint, options: [{label, value}]}]}]
    Q_PROPERTY(QVariantList sections READ sections CONSTANT)
    // The current order's name, older orders shown as their successors.
    Q_PROPERTY(QString current READ current NOTIFY changed)
public:
    explicit WordListSortModel(QObject* parent = nullptr);
    QVariantList sections() const;
    QString current() const;
    Q_INVOKABLE void choose(const QString& name);

signals:
    void changed();

private:
    DevLogger log_{QStringLiteral("word_list_sheets")};
};

class WordListFilterModel : public tavirol::WordListSheetBase {
    Q_OBJECT
    QML_ELEMENT
    // [{title, filters: [{name, label, selected}]}]
    Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY changed)
    Q_PROPERTY(QString footerText READ footerText NOTIFY changed)
public:
    explicit WordListFilterModel(QObject* parent = nullptr) : WordListSheetBase(parent) {}
    QVariantList sections() const;
    int selectedCount() const;
    QString footerText() const;
    Q_INVOKABLE void toggle(const QString& name);
    Q_INVOKABLE void clearAll();
};

// The lists of the selected terms (`termIds` several) or of one term (`termIds` one and
// `singleTerm` on).
class WordListMembershipModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList termIds READ termIds WRITE setTermIds NOTIFY changed)
    Q_PROPERTY(bool singleTerm READ singleTerm WRITE setSingleTerm NOTIFY changed)
    // [{id, name, count, checked}] in the stream's order
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
public:
    explicit WordListMembershipModel(QObject* parent = nullptr);
    QVariantList termIds() const;
    void setTermIds(const QVariantList& ids);
    bool singleTerm() const { return singleTerm_; }
    void setSingleTerm(bool v);
    QVariantList rows() const;
    Q_INVOKABLE void toggle(double listId);
    QCoro::Task<void> toggleList(std::int64_t listId);
    void setLists(std::vector<WordList> listing);
    // The selected terms, read from the deck or the store.
    QCoro::Task<void> loadTerms();

signals:
    void changed();

private:
    std::vector<std::int64_t> ids_;
    std::vector<WordIsar> terms_;
    bool singleTerm_ = false;
    std::optional<std::vector<WordList>> lists_;
    DevLogger log_{QStringLiteral("word_list_sheets")};
};

class WordListSettingsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isForWordsToAdd READ isForWordsToAdd WRITE setIsForWordsToAdd NOTIFY changed)
    // [{key, label, on, locked}] in the sheet's order
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
public:
    explicit WordListSettingsModel(QObject* parent = nullptr);
    bool isForWordsToAdd() const { return forWordsToAdd_; }
    void setIsForWordsToAdd(bool v);
    QVariantList rows() const;
    // Switches the row's detail (a locked row stays).
    Q_INVOKABLE void toggle(const QString& key);

signals:
    void changed();

private:
    bool forWordsToAdd_ = false;
    DevLogger log_{QStringLiteral("word_list_sheets")};
};

}  // namespace tavirol
