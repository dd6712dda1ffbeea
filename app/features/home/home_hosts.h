#pragma once
// The small helpers of home: the host that carries out add-word requests left with
// HomeLaunch (while fresh and home is on top), and the words tile's count.
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace tavirol {

class AddWordLaunchHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit AddWordLaunchHost(QObject* parent = nullptr);
    ~AddWordLaunchHost() override;
    // Takes a fresh add-word request now; false when there was none to act on.
    Q_INVOKABLE bool check();

private:
    void schedule();
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class HomeWordsTileModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY changed)
public:
    explicit HomeWordsTileModel(QObject* parent = nullptr);
    int count() const;

signals:
    void changed();
};

}  // namespace tavirol
