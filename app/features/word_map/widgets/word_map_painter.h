#pragma once
// Draws one frame of the word-lands map over the whole item, in screen pixels, from the
// map model's shape, progress and camera: the blurred glow behind the rim, the dust, the
// region tiles, the selected word's links, the dots (batched per colour) and the planned
// labels, then the logo and the selection ring. Repaints on every camera move.
#include "features/word_map/widgets/word_lands_map_model.h"

#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

class WordMapPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tavirol::WordLandsMapModel* model READ model WRITE setModel NOTIFY modelChanged)
public:
    explicit WordMapPainter(QQuickItem* parent = nullptr);

    WordLandsMapModel* model() const { return model_; }
    void setModel(WordLandsMapModel* model);
    void paint(QPainter* painter) override;

signals:
    void modelChanged();

private:
    QPointer<WordLandsMapModel> model_;
};

}  // namespace tavirol
