#pragma once
// View models of the word list's small views that other screens reuse: the answer chips of a
// term and the row of pill tabs.
#include "features/word_list/word_list_answer_stats.h"

#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

class WordListAnswerStatsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The stored history ("1309"); learned marks do not count.
    Q_PROPERTY(QString history READ history WRITE setHistory NOTIFY changed)
    // "none", "mistakes" or "successRate"
    Q_PROPERTY(QString focus READ focus WRITE setFocus NOTIFY changed)
    Q_PROPERTY(bool showSuccessRate READ showSuccessRate WRITE setShowSuccessRate NOTIFY changed)
    Q_PROPERTY(bool showNotPractised READ showNotPractised WRITE setShowNotPractised NOTIFY changed)
    // [{kind, text, icon, accessibleText, textColor, fillColor, themed, emphasised}] in order
    Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)

public:
    explicit WordListAnswerStatsModel(QObject* parent = nullptr);

    QString history() const { return history_; }
    void setHistory(const QString& v);
    void setStats(const TermAnswerStats& stats);
    QString focus() const;
    void setFocus(const QString& v);
    void setFocus(WordListAnswerStatsFocus f);
    bool showSuccessRate() const { return showSuccessRate_; }
    void setShowSuccessRate(bool v);
    bool showNotPractised() const { return showNotPractised_; }
    void setShowNotPractised(bool v);
    QVariantList chips() const;

signals:
    void changed();

private:
    QString history_;
    TermAnswerStats stats_;
    WordListAnswerStatsFocus focus_ = WordListAnswerStatsFocus::none;
    bool showSuccessRate_ = false, showNotPractised_ = false;
};

// A row of pill tabs over any values: a tap on a tab that is not selected plays a light
// haptic and reports its value; a tap on the selected tab does nothing.
class WordListPillTabsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // [{label, count (optional), value}]
    Q_PROPERTY(QVariantList items READ items WRITE setItems NOTIFY changed)
    Q_PROPERTY(QVariant selected READ selected WRITE setSelected NOTIFY changed)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY changed)

public:
    explicit WordListPillTabsModel(QObject* parent = nullptr);
    QVariantList items() const { return items_; }
    void setItems(const QVariantList& v);
    QVariant selected() const { return selected_; }
    void setSelected(const QVariant& v);
    int selectedIndex() const;

    // The count of the tab in digits, or empty when it has none.
    Q_INVOKABLE QString countText(int index) const;
    Q_INVOKABLE bool choose(int index);

signals:
    void changed();
    void chosen(const QVariant& value);

private:
    QVariantList items_;
    QVariant selected_;
};

}  // namespace tavirol
