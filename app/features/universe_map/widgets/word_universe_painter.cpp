/*
 * Paints the map in view coordinates, converting positions through the controller's matrix instead
 * of transforming the painter, so that strokes, paddings and corners keep their size at any zoom.
 * The bound state's signals only request repaints; paint() reads the matrix, words and intro flag
 * afresh and stores the matrix before calling the drawing methods that use it. Layers go from the
 * bottom up: level circles, words, logo, then level labels once the opening is over. Label angles
 * carry over between paints at the same scale.
 */
#include "features/universe_map/widgets/word_universe_painter.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/asset_paths.h"
#include "services/i18n/i18n_service.h"

#include <QFontMetricsF>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tavirol {

namespace {

const DevLogger& universePainterLog() {
    static const DevLogger log(QStringLiteral("WordUniverseMap"));
    return log;
}

QFont universePainterFont(double pixelSize, int weight) {
    QFont f = ThemeX::texts().labelMedium.toFont(AppFontFamilies::forInterfaceLocale(i18nServicePod().currentLocale().tag()));
    // Qt needs a whole pixel size above zero, so 13.6 becomes 14 and anything that rounds to 0
    // becomes 1.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
}

}  // namespace

WordUniversePainter::WordUniversePainter(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    QImageReader reader(assetFile(webp(AssetImagePath::appFullLogo)));
    if (!reader.read(&logo_)) {
        universePainterLog().debug(QStringLiteral("Error loading logo: ") + reader.errorString());
        // A null image is the sign of a failed load: drawWord() then draws the product word like
        // the others, and drawAppLogo() draws nothing.
        logo_ = QImage();
    }
}

void WordUniversePainter::setState(WordUniverseMapState* state) {
    if (state == state_) return;
    // Both senders have to be released, as the controller is connected separately; otherwise the
    // former map would go on triggering repaints here.
    if (state_) disconnect(state_, nullptr, this, nullptr), disconnect(state_->controller(), nullptr, this, nullptr);
    state_ = state;
    if (state_) {
        connect(state_, &WordUniverseMapState::wordsChanged, this, [this] { update(); });
        connect(state_, &WordUniverseMapState::introFinishedChanged, this, [this] { update(); });
        connect(state_->controller(), &PanZoomController::matrixChanged, this, [this] { update(); });
    }
    emit stateChanged();
    update();
}

void WordUniversePainter::paint(QPainter* painter) {
    if (!state_ || !state_->hasWords()) return;
    QPainter& p = *painter;
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    matrix_ = state_->controller()->matrix();
    const double s = panZoomMath::scaleOf(matrix_);
    // The scale is a divisor further down, so a matrix without a positive scale paints nothing.
    if (!(s > 0)) return;
    if (s != anglesScale_) {
        // Remembered angles hold for one scale only. After a zoom the slots are empty, and each
        // label's angle is chosen without a previous one.
        labelAngles_.fill(std::nullopt);
        anglesScale_ = s;
    }
    // The visible part of the map: the view mapped back into map units.
    const QPointF topLeft = panZoomMath::toContent(matrix_, QPointF(0, 0));
    // With scale 2 and a shift of (100, 50), a 400 by 800 view shows map x from -50 to 150 and y
    // from -25 to 375.
    const QPointF bottomRight = panZoomMath::toContent(matrix_, QPointF(width(), height()));
    const QRectF visible(topLeft, bottomRight);

    drawLevelCircles(p, visible, s);
    for (const UniverseMapTerm& word : state_->words()) drawWord(p, word, visible, s);
    drawAppLogo(p, visible, s);
    if (state_->isIntroFinished()) drawLevelLabels(p, visible, s);
}

void WordUniversePainter::drawLevelCircles(QPainter& p, const QRectF& visible, double s) const {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(UniverseMapRules::levelColor(), 2));
    for (const UniverseMapRules::LevelRow& row : UniverseMapRules::kLevels) {
        const double r = row.radius();
        // Tests the circle's bounding square, a cheap check that may let through a circle whose
        // line is outside the view.
        if (!QRectF(-r, -r, 2 * r, 2 * r).intersects(visible)) continue;
        const QPointF c = panZoomMath::toViewport(matrix_, QPointF(0, 0));
        p.drawEllipse(c, r * s, r * s);
    }
}

void WordUniversePainter::drawWord(QPainter& p, const UniverseMapTerm& word, const QRectF& visible, double s) const {
    if (!UniverseMapRules::isWordDrawn(word, s, visible)) return;
    // The logo stands for the product word once it has loaded.
    if (word.isProductWord() && !logo_.isNull()) return;
    const double r = UniverseMapRules::dotRadius(word.variation, s);
    const UniverseMapRules::WordColors colors = UniverseMapRules::wordColors(word.variation, s);
    const QPointF at = panZoomMath::toViewport(matrix_, QPointF(word.x, word.y));
    if (UniverseMapRules::isDotFilled(word.variation, s)) {
        p.setPen(Qt::NoPen);
        p.setBrush(colors.dot);
    } else {
        p.setPen(QPen(colors.dot, 1));
        p.setBrush(Qt::NoBrush);
    }
    // The radius is in map units: 3 units at scale 2 give 6 view pixels.
    p.drawEllipse(at, r * s, r * s);
    if (s > UniverseMapRules::kDetailScale) drawLabel(p, word, r, s);
}

void WordUniversePainter::drawLabel(QPainter& p, const UniverseMapTerm& word, double r, double s) const {
    if (!word.text || word.text->isEmpty()) return;
    // Upper-casing comes before measuring because it can lengthen a text ("ß" becomes "SS"), and
    // the box must fit what is drawn.
    const QString text = word.text->toUpper();
    const UniverseMapRules::WordColors colors = UniverseMapRules::wordColors(word.variation, s);
    const QFont font = universePainterFont(UniverseMapRules::labelFontSize(s) * s, QFont::Medium);
    const QFontMetricsF metrics(font);
    const double pad = 4;  // 4 / s map units
    // Padding is 4 pixels on each side but 2 above and 2 below: a text 40 wide with a line height
    // of 16 gets a box of 48 by 20. drawText() takes the baseline, hence the ascent added below.
    const double w = metrics.horizontalAdvance(text) + 2 * pad;
    const double h = metrics.height() + pad;
    const QPointF at = panZoomMath::toViewport(matrix_, QPointF(word.x, word.y));
    const QRectF box(at.x() - w / 2, at.y() + r * s + pad, w, h);
    p.setPen(QPen(colors.labelBorder, 1));
    p.setBrush(colors.labelBox);
    p.drawRoundedRect(box, 6, 6);
    p.setFont(font);
    p.setPen(colors.labelText);
    p.drawText(QPointF(box.left() + pad, box.top() + pad / 2 + metrics.ascent()), text);
}

void WordUniversePainter::drawAppLogo(QPainter& p, const QRectF& visible, double s) const {
    // Visibility depends on the logo's centre, the map point (0, 10), and not on its full
    // rectangle.
    if (logo_.isNull() || !visible.contains(QPointF(0, 10))) return;
    const QPointF at = panZoomMath::toViewport(matrix_, QPointF(0, 10));
    if (s <= UniverseMapRules::kDetailScale) {
        const double r = UniverseMapRules::dotRadius(UniverseMapWordVariation::readyToLearn, s);
        p.setPen(Qt::NoPen);
        p.setBrush(ThemeX::colors().primary);
        p.drawEllipse(at, r * s, r * s);
        return;
    }
    // The height is limited in map units, then scaled. Between scales 2 and 5 it stays at 50
    // pixels; at 1.5 the upper limit gives 25 * 1.5 = 37.5, and at 8 the lower limit gives 10 * 8
    // = 80.
    const double h = std::clamp(50 / s, 10.0, 25.0) * s;
    const double w = h * UniverseMapRules::kLogoAspectRatio;
    p.drawImage(QRectF(at.x() - w / 2, at.y() - h / 2, w, h), logo_);
}

void WordUniversePainter::drawLevelLabels(QPainter& p, const QRectF& visible, double s) {
    const QFont font = universePainterFont(14, QFont::Bold);
    const QFontMetricsF metrics(font);
    const QColor surface = ThemeX::colors().surfaceContainerHighestOrSurface();
    p.setFont(font);
    for (std::size_t i = 0; i < UniverseMapRules::kLevels.size(); ++i) {
        const UniverseMapRules::LevelRow& row = UniverseMapRules::kLevels[i];
        const QString label = QString::fromLatin1(row.label);
        const double pillW = metrics.horizontalAdvance(label) + 12;
        const double pillH = metrics.height() + 4;
        // The angle is sought in map units, so the pill's pixel size is divided by the scale: 80
        // pixels at scale 2 cover 40 units.
        const double best = UniverseMapRules::levelLabelAngle(row.radius(), QSizeF(pillW / s, pillH / s), visible);
        const double angle = UniverseMapRules::smoothedAngle(labelAngles_[i], best);
        // Kept for the next paint, which is why this method is not const. Slot i belongs to
        // kLevels[i], so the two must stay in step.
        labelAngles_[i] = angle;
        const QPointF centre =
            panZoomMath::toViewport(matrix_, QPointF(row.radius() * std::cos(angle), row.radius() * std::sin(angle)));
        const QRectF pill(centre.x() - pillW / 2, centre.y() - pillH / 2, pillW, pillH);
        p.setPen(QPen(UniverseMapRules::levelColor(), 1));
        p.setBrush(surface);
        p.drawRoundedRect(pill, 12, 12);
        p.setPen(UniverseMapRules::levelColor());
        // The offsets 6 and 2 are half of the 12 and 4 added to the pill's size, which centres the
        // text.
        p.drawText(QPointF(pill.left() + 6, pill.top() + 2 + metrics.ascent()), label);
    }
}

}  // namespace tavirol
