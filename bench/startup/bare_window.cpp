// The baseline of the start-up figure: a Qt Quick window of the host's size holding one
// coloured rectangle, started the way the host starts (the software renderer off screen).
// Prints "first_frame_ms=<N>" (from the process start to its first frame) and exits.
#include "shared/utils/process_start.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform == "offscreen" || platform == "minimal") {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
    QGuiApplication app(argc, argv);
    QQuickView view;
    view.resize(390, 844);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    QQmlComponent component(view.engine());
    component.setData("import QtQuick\nRectangle { color: \"#3d5afe\" }", QUrl());
    auto* root = qobject_cast<QQuickItem*>(component.create());
    if (!root) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    root->setParentItem(view.contentItem());
    root->setSize(QSizeF(390, 844));
    bool done = false;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&done] {
        if (done) return;
        done = true;
        const std::optional<double> ms = tavirol::millisecondsSinceProcessStart();
        if (!ms) {
            QCoreApplication::exit(1);
            return;
        }
        std::printf("first_frame_ms=%.0f\n", *ms);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    view.show();
    return app.exec();
}
