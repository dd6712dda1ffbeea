#pragma once
// What the shared empty state reads of the dictionary catalogue: whether the catalogue or
// the local dictionaries are loading (its refresh button then waits), and the reload it
// runs when its page gives no refresh of its own.
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

class AppEmptyStateModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool dictionariesLoading READ dictionariesLoading NOTIFY changed)
public:
    explicit AppEmptyStateModel(QObject* parent = nullptr);

    bool dictionariesLoading() const;
    // Reloads the catalogue and the local dictionaries of the current pair.
    Q_INVOKABLE void reloadDictionaries();

signals:
    void changed();
};

}  // namespace tavirol
