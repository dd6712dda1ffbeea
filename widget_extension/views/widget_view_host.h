#pragma once
// Loads WordWidgetView for a WordWidgetModel into a Qt Quick window: drawn offscreen into
// PNG pictures (at twice the point size), or shown on screen by the widget window.
#include "views/word_widget.h"

#include <QImage>
#include <QString>
#include <memory>

class QQuickView;
class QQuickItem;

namespace tavirol::widget {

class WordWidgetModel;

class WidgetViewHost {
public:
    // Pictures are drawn at this many pixels per point.
    static constexpr int kPixelRatio = 2;
    // The longest a picture may take to draw.
    static constexpr int kRenderDeadlineMs = 20000;

    explicit WidgetViewHost(WordWidgetModel& model);
    ~WidgetViewHost();

    // Loads the view; false with the reasons in `errors` when it does not load.
    bool load(QString* errors = nullptr);
    QQuickView& window() { return *view_; }
    // The model's current entry in its family, at kPixelRatio pixels per point.
    QImage render();
    // The first item named `objectName` below the view's root (visible or not).
    QQuickItem* find(const QString& objectName) const;

    // The Qt Quick set-up every process that draws the widget makes before its first window:
    // the software renderer and the QML module's types.
    static void prepareProcess();

private:
    WordWidgetModel& model_;
    std::unique_ptr<QQuickView> view_;
};

}  // namespace tavirol::widget
