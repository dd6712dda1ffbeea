#pragma once
// The word picker of a deck: all words of the current course in a word-list view of its own
// in selection mode, the words already in the deck selected at start; done hands the picked
// terms (in the order of the user's words) and the ids shown to the opener.
#include "features/shared_list/new_deck_model.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

class PickDeckWordsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The route's extra value (PickDeckWordsArgs).
    Q_PROPERTY(QVariant routeExtra READ routeExtra WRITE setRouteExtra NOTIFY changed)
    Q_PROPERTY(QString addingTo READ addingTo NOTIFY changed)
    Q_PROPERTY(QString buttonLabel READ buttonLabel NOTIFY changed)
    Q_PROPERTY(tavirol::WordListViewModel* view READ view CONSTANT)
public:
    explicit PickDeckWordsModel(QObject* parent = nullptr);

    QVariant routeExtra() const { return args_ ? QVariant::fromValue(*args_) : QVariant(); }
    void setRouteExtra(const QVariant& extra);
    void setArgs(PickDeckWordsArgs args);
    QString addingTo() const;
    QString buttonLabel() const;
    WordListViewModel* view() const { return view_; }

    // Selected ids not in the deck; ids of the deck that were shown and are not selected.
    int addedCount() const;
    int removedCount() const;
    QSet<std::int64_t> selectedIds() const;

    Q_INVOKABLE void toggle(double termId);
    Q_INVOKABLE void done();
    Q_INVOKABLE void close();

signals:
    void changed();

private:
    QSet<std::int64_t> shownIds() const;

    std::optional<PickDeckWordsArgs> args_;
    std::shared_ptr<WordListScope> scope_;
    WordListViewModel* view_ = nullptr;
};

}  // namespace tavirol
