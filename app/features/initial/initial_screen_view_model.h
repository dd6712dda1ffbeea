#pragma once
// The initial screen's side in C++: after the screen's first frame it runs the one-time
// initialisation; a failure is logged and sends the user to "/auth-check". Once the loading
// animation is loaded (or failed to load) the launch splash is removed, so the splash
// gives way to the same animation on the same colour. Logs go to "initial_screen".
#include "services/logger/logger_service.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <QQuickItem>

namespace tavirol {

class InitialScreenViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit InitialScreenViewModel(QObject* parent = nullptr);

    // Runs the initialisation after the next frame of the item's window.
    Q_INVOKABLE void startAfterFirstFrame(QQuickItem* item);
    // The loading animation is ready (or gave up): the launch splash goes.
    Q_INVOKABLE void animationLoaded();
    // Runs the initialisation now (what the first frame starts).
    void start();

private:
    bool started_ = false;
    DevLogger log_{QStringLiteral("initial_screen")};
};

}  // namespace tavirol
