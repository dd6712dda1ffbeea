#pragma once
// Draws the universe map under its state's transform: the five level circles, a dot per
// word (with its label when zoomed in), the product logo near the centre and, once the
// opening flight is over, the level labels. Sizes are map units divided by the scale, so
// they keep their size on screen; the drawing itself is done in view coordinates.
#include "features/universe_map/widgets/word_universe_map.h"

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <optional>

namespace tavirol {

class WordUniversePainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tavirol::WordUniverseMapState* state READ state WRITE setState NOTIFY stateChanged)
public:
    explicit WordUniversePainter(QQuickItem* parent = nullptr);

    WordUniverseMapState* state() const { return state_; }
    void setState(WordUniverseMapState* state);
    void paint(QPainter* painter) override;

signals:
    void stateChanged();

private:
    void drawLevelCircles(QPainter& p, const QRectF& visible, double s) const;
    void drawWord(QPainter& p, const UniverseMapTerm& word, const QRectF& visible, double s) const;
    void drawLabel(QPainter& p, const UniverseMapTerm& word, double r, double s) const;
    void drawAppLogo(QPainter& p, const QRectF& visible, double s) const;
    void drawLevelLabels(QPainter& p, const QRectF& visible, double s);

    QPointer<WordUniverseMapState> state_;
    QMatrix4x4 matrix_;
    QImage logo_;
    // The angle each level label was last drawn at; forgotten when the scale changes.
    std::array<std::optional<double>, 5> labelAngles_{};
    double anglesScale_ = 0;
};

}  // namespace tavirol
