#pragma once
// AppState: the small application-wide state record, and AppStateNotifier, its holder for
// the life of the process (appStatePod). It also reads the package information once: the
// version, the build number and whether the installer store is a testing one.
#include "base/di/pod.h"
#include "platform/package_info.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace tavirol {

struct AppState {
    // Nothing sets it yet; the global loading layer shows a full-screen loading while set.
    bool isGlobalLoading = false;
    bool operator==(const AppState&) const = default;
};

class AppStateNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isGlobalLoading READ isGlobalLoading NOTIFY stateChanged)
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)
    Q_PROPERTY(QString appBuildNumber READ appBuildNumber CONSTANT)
public:
    // Not default-constructible, so that QML takes the process instance through create().
    explicit AppStateNotifier(QObject* parent);
    static AppStateNotifier* create(QQmlEngine*, QJSEngine*);

    const AppState& state() const { return state_; }
    void setState(AppState state);
    bool isGlobalLoading() const { return state_.isGlobalLoading; }

    QString appVersion() const;
    QString appBuildNumber() const;
    // The installer store's name, lower-cased, contains "test". The first read logs
    // "storename: <name>" on the root logger; a missing name gives false.
    bool isTestingPlatform();
    // The address of the default avatar picture (a setting of the build; empty when none).
    static QString avatarLink();

signals:
    void stateChanged();

private:
    AppState state_;
    std::optional<PackageInfo> info_;
    std::optional<QString> storeName_;
};

extern const Pod<AppStateNotifier> appStatePod;

}  // namespace tavirol
