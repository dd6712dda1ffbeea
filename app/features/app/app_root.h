#pragma once
// AppRoot: the root view's C++ side, created once by RootView.qml. When it is complete it
// installs the global error handler on its engine, follows the application lifecycle,
// mirrors the sound-effects and vibration preferences into the process-wide switches and
// keeps them current, logs the app open and reports the launch and the notification
// permission, and applies the interface-language policy once remote configuration is
// ready. It follows the interface locale, and starts the keep-alive services once the
// one-time initialisation has finished. The launch splash's cover is its `splashVisible`.
#include "features/app/app_lifecycle_reactor.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace tavirol {

class AppRoot : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool splashVisible READ splashVisible NOTIFY splashVisibleChanged)
    Q_PROPERTY(bool initialized READ initialized NOTIFY initializedChanged)
public:
    explicit AppRoot(QObject* parent = nullptr);
    ~AppRoot() override;

    void classBegin() override {}
    void componentComplete() override;

    bool splashVisible() const;
    bool initialized() const;
    const AppLifecycleReactor& reactor() const { return *reactor_; }

signals:
    void splashVisibleChanged();
    void initializedChanged();

private:
    void followPreferences();
    void followInitialization();
    void followLocale();

    std::shared_ptr<RootViewServices> services_;
    std::unique_ptr<AppLifecycleReactor> reactor_;
    DevLogger log_{QStringLiteral("app")};
};

}  // namespace tavirol
