#pragma once
// The entry point of App. The host creates the application object and the window, then
// calls runApp(), which logs the start, registers the host's fonts, runs the start-up
// initialisations together and mounts the root view into the window.
#include "main/host_context.h"

#include <QCoroTask>
#include <QUrl>

class QQuickView;

namespace tavirol {

// The URL of the root view inside the QML module.
QUrl rootViewUrl();

// Registers the QML module "Tavirol" with the process; safe to call more than once.
void registerQmlModule();

// Runs start-up steps 1-3 and mounts the root view in the given view.
QCoro::Task<void> runApp(QQuickView& view, HostContext context);

}  // namespace tavirol
