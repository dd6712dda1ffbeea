#pragma once
// Requests from outside (a tapped reminder, a quick action) to open something on the home
// screen. An accepted request stays pending until a home host takes it; the host acts on
// it only while it is fresh.
#include "base/di/pod.h"
#include "base/time/instant.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace tavirol {

class AppNavigation;

enum class HomeLaunchAction { lesson, addWord, addWordPhoto };
QString toStored(HomeLaunchAction a);
std::optional<HomeLaunchAction> homeLaunchActionFromStored(const QString& text);

struct HomeLaunchRequest {
    HomeLaunchAction action;
    Instant at;
    bool operator==(const HomeLaunchRequest&) const = default;
};

class HomeLaunch : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool hasPending READ hasPending NOTIFY pendingChanged)
    Q_PROPERTY(QString pendingAction READ pendingActionText NOTIFY pendingChanged)
public:
    // A request is fresh for less than this many seconds.
    static constexpr std::int64_t kFreshSeconds = 120;

    // Without a navigation it acts on appNavigationPod(). Not default-constructible, so
    // that QML takes the process instance through create().
    explicit HomeLaunch(AppNavigation* navigation, QObject* parent = nullptr);

    // QML's singleton: the instance of homeLaunchPod.
    static HomeLaunch* create(QQmlEngine*, QJSEngine*);

    // True when the request was accepted and is now the pending one.
    bool request(HomeLaunchAction action);
    // Consumes the pending request when it is for the action; true only when it is fresh.
    bool take(HomeLaunchAction action);
    Q_INVOKABLE bool request(const QString& action);
    Q_INVOKABLE bool take(const QString& action);

    const std::optional<HomeLaunchRequest>& pending() const { return pending_; }
    bool hasPending() const { return pending_.has_value(); }
    QString pendingActionText() const { return pending_ ? toStored(pending_->action) : QString(); }

signals:
    void pendingChanged();

private:
    void setPending(std::optional<HomeLaunchRequest> value);
    AppNavigation& navigation() const;

    AppNavigation* navigation_;
    std::optional<HomeLaunchRequest> pending_;
};

extern const Pod<HomeLaunch> homeLaunchPod;

}  // namespace tavirol
