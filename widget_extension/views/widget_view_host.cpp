/*
 * Hosts the widget's QML view in a QQuickView and turns it into images. The constructor prepares
 * the process, the engine and the image providers; load must then succeed before render or find
 * has a root item to work on. The view reads its data from the model handed over in load, so the
 * model has to outlive the host. Rendering waits in a local event loop until the grab finishes or
 * the deadline passes.
 */
#include "widget_view_host.h"

#include "views/symbol_images.h"
#include "views/word_widget_model.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QEventLoop>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QTimer>
#include <QQuickView>
#include <QQuickWindow>

extern void qml_register_types_TavirolWidget();

namespace tavirol::widget {

void WidgetViewHost::prepareProcess() {
    // The static's initialiser runs once per process, however many hosts are made. The graphics
    // API has to be set before the first Qt Quick window exists, which is why the constructor
    // calls this before creating the view.
    static const bool prepared = [] {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        qml_register_types_TavirolWidget();
        return true;
    }();
    (void)prepared;
}

WidgetViewHost::WidgetViewHost(WordWidgetModel& model) : model_(model) {
    prepareProcess();
    view_ = std::make_unique<QQuickView>();
    view_->setColor(Qt::transparent);
    view_->engine()->addImportPath(QStringLiteral("qrc:/"));
    // The engine takes ownership of the providers, so they are not deleted here.
    view_->engine()->addImageProvider(SymbolImages::kProviderId, new SymbolImages);
    view_->engine()->addImageProvider(RoundedPictures::kProviderId, new RoundedPictures);
    view_->setResizeMode(QQuickView::SizeRootObjectToView);
    view_->resize(WidgetFamilies::pointSize(model_.widgetFamily()));
}

WidgetViewHost::~WidgetViewHost() {
    // Drops the loaded items while the view and its engine still exist.
    view_->setSource(QUrl());
    view_.reset();
}

bool WidgetViewHost::load(QString* errors) {
    // Has to precede setSource, which creates the root object; its first bindings already need
    // "widget".
    view_->setInitialProperties({{QStringLiteral("widget"), QVariant::fromValue(&model_)}});
    view_->setSource(QUrl(QStringLiteral("qrc:/TavirolWidget/WordWidgetView.qml")));
    if (view_->status() == QQuickView::Error || !view_->rootObject()) {
        if (errors)
            for (const auto& e : view_->errors()) *errors += e.toString() + QLatin1Char('\n');
        return false;
    }
    return true;
}

QImage WidgetViewHost::render() {
    const QSize points = WidgetFamilies::pointSize(model_.widgetFamily());
    const QSize pixels = points * kPixelRatio;
    view_->resize(points);
    if (!view_->isVisible()) view_->show();
    auto* root = qobject_cast<QQuickItem*>(view_->rootObject());
    if (!root) return {};
    root->setSize(points);
    // The item is drawn into a picture of its own, which keeps the transparent parts (the
    // window's backing store has no alpha channel).
    const QSharedPointer<QQuickItemGrabResult> grabbing = root->grabToImage(pixels);
    if (!grabbing) return {};
    QEventLoop loop;
    bool ready = false;
    // Both the grab and the deadline quit the loop; the flag tells them apart.
    QObject::connect(grabbing.data(), &QQuickItemGrabResult::ready, &loop, [&] {
        ready = true;
        loop.quit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(kRenderDeadlineMs);
    view_->update();
    // If the grab had already finished, its quit would have come before exec, and the loop would
    // wait for the deadline.
    if (!ready) loop.exec();
    // On timeout the caller gets a null image.
    if (!ready) return {};
    QImage image = grabbing->image().convertToFormat(QImage::Format_ARGB32);
    // Keeps the size fixed whatever the grab delivered: 170x170 points always give 340x340 pixels.
    if (!image.isNull() && image.size() != pixels)
        image = image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image.setDevicePixelRatio(kPixelRatio);
    return image;
}

QQuickItem* WidgetViewHost::find(const QString& objectName) const {
    auto* root = qobject_cast<QQuickItem*>(view_->rootObject());
    if (!root) return nullptr;
    if (root->objectName() == objectName) return root;
    // Several layouts hold items of one name: the one that shows wins.
    const QList<QQuickItem*> found = root->findChildren<QQuickItem*>(objectName);
    for (QQuickItem* item : found)
        if (item->isVisible()) return item;
    // With no visible match, the first hidden one is returned, or null when nothing has the name.
    return found.isEmpty() ? nullptr : found.first();
}

}  // namespace tavirol::widget
