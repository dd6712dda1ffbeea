#pragma once
// The small helpers of home: the host that carries out add-word requests left with
// HomeLaunch (while fresh and home is on top), and the words tile's count.
#include "core/navigation/home_launch.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace tavirol {

class AddWordLaunchHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit AddWordLaunchHost(QObject* parent = nullptr);
    ~AddWordLaunchHost() override;
    // Takes a fresh add-word request now and opens the add-a-word screen with the
    // request's start; false when there was none to act on.
    Q_INVOKABLE bool check();
    // The add-a-word screen's "start" for a request: "keyboard" to add a word, "camera"
    // to add words from a photo; none for a lesson, which the practice card takes.
    static std::optional<QString> startOf(HomeLaunchAction action);

private:
    void schedule();
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class HomeWordsTileModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The number of terms in the current course's deck; -1 while the deck of the course
    // loads or when it cannot be counted.
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(bool counted READ counted NOTIFY changed)
public:
    explicit HomeWordsTileModel(QObject* parent = nullptr);
    int count() const;
    bool counted() const { return count() >= 0; }

signals:
    void changed();
};

}  // namespace tavirol
