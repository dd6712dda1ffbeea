/*
 * Turns the map model's state into one painted frame. setModel() ties the model's two change
 * signals to update(), and paint() reads the model afresh on each call. paint() first derives a
 * map-to-screen transform from the camera, then has the labels planned, because the plan's covered
 * set decides which dots and whether the ring are drawn. Dust, tiles, links and dots are painted
 * under the scaled transform in map units; glow, labels, logo and ring use screen pixels. The
 * model's cache is shared between frames and serves the text measurer, the glow image and word
 * lookups.
 */
#include "word_map_painter.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <map>

namespace tavirol {

namespace {

// Multiplies the alpha the colour already has, so a half-transparent colour with a = 0.5 ends at
// about 0.25. The clamp keeps the product in the range setAlphaF() accepts.
QColor wordMapPainterAlpha(QColor c, double a) {
    c.setAlphaF(static_cast<float>(std::clamp(c.alphaF() * a, 0.0, 1.0)));
    return c;
}

QFont wordMapPainterFont(double size, int weight, double spacing) {
    QFont f;
    // Pixel sizes must be above zero in Qt, so a size that rounds to 0 becomes 1.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    f.setWeight(static_cast<QFont::Weight>(weight));
    if (spacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return f;
}

void wordMapPainterLabel(QPainter& p, const WordMapLabel& l, const WordMapPalette& palette) {
    const QFont font = wordMapPainterFont(l.size, l.weight, l.letterSpacing);
    if (l.look == WordMapLabel::Look::pill) {
        // The corner radius grows with the text: a size of 13 gives 1.6 * 13 / 2.6 = 8 px.
        const double radius = 1.6 * l.size / 2.6;
        p.setPen(l.stroke ? QPen(*l.stroke, 1) : Qt::NoPen);
        p.setBrush(l.fill);
        p.drawRoundedRect(l.rect, radius, radius);
        p.setFont(font);
        p.setPen(l.textColor);
        p.drawText(l.rect, Qt::AlignCenter, l.text);
        return;
    }
    if (l.flag) {
        // The flag stands above the label's centre: the pole runs from 10 to 30 px above it, and
        // the pennant hangs between 30 and 22 px with its tip 12 px to the right.
        const QPointF at = l.center - QPointF(0, 18);
        p.setPen(QPen(palette.ink, 1.5));
        p.drawLine(at + QPointF(0, 8), at + QPointF(0, -12));
        QPolygonF flag;
        flag << at + QPointF(0, -12) << at + QPointF(12, -8) << at + QPointF(0, -4);
        p.setPen(Qt::NoPen);
        p.setBrush(palette.flag);
        p.drawPolygon(flag);
    }
    QPainterPath path;
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(l.text);
    // addText() takes the baseline, not the centre. With an ascent of 12 and a descent of 4 the
    // baseline goes 4 px below the centre, so the text spans 8 px above and 8 px below it.
    path.addText(QPointF(l.center.x() - width / 2, l.center.y() + (metrics.ascent() - metrics.descent()) / 2), font,
                 l.text);
    // A stroke is centred on the outline, so a width of 2 * halo reaches halo pixels outwards. The
    // fill has to come after it, or the inner half of the stroke would cover the letters.
    QPen halo(wordMapPainterAlpha(palette.background, 0.9 * l.opacity), 2 * l.halo);
    halo.setJoinStyle(Qt::RoundJoin);
    p.strokePath(path, halo);
    p.fillPath(path, l.textColor);
}

}  // namespace

WordMapPainter::WordMapPainter(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setOpaquePainting(false);
}

void WordMapPainter::setModel(WordLandsMapModel* model) {
    if (model_ == model) return;
    // The old model may live on after the swap; without this its signals would keep repainting
    // this item.
    if (model_) disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    if (model_) {
        connect(model_, &WordLandsMapModel::frameChanged, this, [this] { update(); });
        connect(model_, &WordLandsMapModel::mapChanged, this, [this] { update(); });
    }
    emit modelChanged();
    update();
}

void WordMapPainter::paint(QPainter* painter) {
    // With no model, shape or progress nothing is painted. model_ is a QPointer, so a destroyed
    // model ends here as null too.
    if (!model_ || !model_->shape() || !model_->progress()) return;
    QPainter& p = *painter;
    p.setRenderHint(QPainter::Antialiasing);
    WordLandsMapModel& m = *model_;
    const WordMapShape& shape = *m.shape();
    const WordMapProgress& progress = *m.progress();
    const WordMapPalette& palette = m.palette();
    WordMapPaintCache& cache = m.cache();
    cache.prepare(m.shape().get());

    const WordMapCamera camera = m.camera();
    const double s = camera.scale;
    // A map point q lands on the screen at T + s * q. Everything below relies on this one formula,
    // including the glow and the ring, which apply it by hand.
    const QPointF T = camera.translation + s * m.origin();
    const QSizeF size(width(), height());
    // The item's rectangle taken back into map units. With T = (400, 300), s = 2 and an 800 x 600
    // item it starts at (-200, -150) and measures 400 x 300.
    const QRectF visible(-T.x() / s, -T.y() / s, size.width() / s, size.height() / s);
    // The margin is 12 screen pixels at any zoom, so points whose centre lies just outside the
    // item still paint the part that reaches in.
    const QRectF inflated = visible.adjusted(-12 / s, -12 / s, 12 / s, 12 / s);
    const double R = shape.data.radius();

    // The frame points at the shape and progress and its callbacks hold the model by reference, so
    // it must not outlive this call.
    WordMapLabelFrame frame;
    frame.shape = &shape;
    frame.progress = &progress;
    frame.palette = palette;
    frame.scale = s;
    frame.T = T;
    frame.size = size;
    frame.selectedWord = m.selectedWord();
    frame.selectedRegion = m.selectedRegion();
    frame.showTranslations = m.showTranslations();
    frame.regionName = [&m](const WordMapRegion& r) { return m.regionName(r); };
    frame.landName = [&m](const WordMapLand& l) { return m.landName(l.code, l.name); };
    frame.measure = &cache.measure();
    if (!m.logo().isNull()) frame.logoRect = WordMapLabels::logoRect(shape.data, s, T);
    const WordMapLabelPlan plan = WordMapLabels::plan(frame);
    // Stored with each paint, so the label hits in the cache belong to the same camera as the
    // labels on screen.
    cache.labelHits = plan.labelHits;

    // Glow, in screen space.
    const QImage& glow = cache.glowImage(m.shape(), m.progress(), palette);
    if (!glow.isNull()) {
        // The image covers a square of 1.7 radii to each side of the map origin: R = 100 and s = 2
        // give a side of 680 px.
        const double side = 2 * 1.7 * R * s;
        p.save();
        p.setOpacity(0xA6 / 255.0);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(QRectF(T.x() - side / 2, T.y() - side / 2, side, side), glow);
        p.restore();
    }

    p.save();
    p.translate(T);
    p.scale(s, s);
    // Dust, grouped by (hue, band).
    const double dustDiameter = 2 * std::max(std::min(2.6 * s, 1.8 * std::sqrt(s)), 1.0) / s;
    // Indexed by the mote's band, which therefore has to be 0 to 3.
    static const double kBandOpacity[4] = {0.42, 0.3, 0.2, 0.12};
    std::map<std::pair<double, int>, QPolygonF> dust;
    for (const auto& mote : shape.dust)
        if (inflated.contains(mote.point)) dust[{mote.hue, mote.band}] << mote.point;
    for (const auto& [key, points] : dust) {
        QPen pen(wordMapPainterAlpha(WordMapPalette::hueColor(key.first), kBandOpacity[key.second]), dustDiameter);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.drawPoints(points);
    }
    // Tiles.
    for (const auto& r : shape.data.regions()) {
        auto tile = shape.tiles.constFind(r.collectionId);
        if (tile == shape.tiles.constEnd()) continue;
        QPainterPath path;
        path.addPolygon(*tile);
        path.closeSubpath();
        const QColor colour = wordMapTileColor(shape, progress, palette, r);
        if (m.selectedRegion() && *m.selectedRegion() == r.collectionId) {
            // Painted before the tile's own fill and edge, which cover its middle. It is 6 / s
            // wider than the edge stroke, which leaves a rim 3 screen pixels wide at any zoom.
            QPen highlight(palette.accent, 6 / s + 13.2);
            highlight.setJoinStyle(Qt::RoundJoin);
            p.strokePath(path, highlight);
        }
        p.fillPath(path, colour);
        // Stroking in the fill colour grows the tile by 6.6 map units on each side and rounds its
        // corners.
        QPen edge(colour, 13.2);
        edge.setJoinStyle(Qt::RoundJoin);
        p.strokePath(path, edge);
    }
    // Links of the selected word.
    if (m.selectedWord()) {
        for (const auto& link : shape.data.links()) {
            if (link.sourceSenseId != *m.selectedWord() && link.targetSenseId != *m.selectedWord()) continue;
            const WordMapWord* a = cache.wordBySense(link.sourceSenseId);
            const WordMapWord* b = cache.wordBySense(link.targetSenseId);
            if (!a || !b) continue;
            QPen pen(palette.accent, 2.2 / s);
            // Dash lengths count in pen widths, not pixels. The pen is 2.2 / s wide, so each value
            // is 4 / 2.2, about 1.8 widths, which comes to 4 px on screen.
            if (link.isOpposite) pen.setDashPattern({4 / (s * pen.widthF()), 4 / (s * pen.widthF())});
            p.setPen(pen);
            p.drawLine(QPointF(a->x, a->y), QPointF(b->x, b->y));
        }
    }
    // Dots.
    const double rho = std::max(1.2 / s, std::min(2.2 / std::sqrt(s), 3.2));
    // Words not yet added fade as the map zooms out: opacity 0.1 up to s = 0.15, 0.275 at s = 0.5
    // and 0.42 from s = 0.79.
    const double faint = std::clamp((s - 0.15) * 0.5 + 0.1, 0.1, 0.42);
    std::map<int, QPolygonF> notAdded;  // by hue in tenths of a degree; -1 without a hue
    QPolygonF fresh, ready;
    for (const auto& w : shape.data.words()) {
        if (plan.covered.contains(w.senseId)) continue;
        const QPointF pt(w.x, w.y);
        if (!inflated.contains(pt)) continue;
        switch (progress.stateOf(w.senseId)) {
        case WordMapWordState::notAdded: {
            const auto hue = shape.hueOfList(w.collectionId);
            // Rounding lets nearly equal hues share one pen and one draw call: 210.04 and 210.0
            // both become 2100.
            notAdded[hue ? static_cast<int>(std::lround(*hue * 10)) : -1] << pt;
            break;
        }
        case WordMapWordState::freshInMemory: fresh << pt; break;
        case WordMapWordState::readyToLearn: ready << pt; break;
        }
    }
    for (const auto& [hue, points] : notAdded) {
        const QColor base = hue < 0 ? palette.accent : WordMapPalette::hueColor(hue / 10.0);
        QPen pen(wordMapPainterAlpha(base, faint), 2 * rho);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.drawPoints(points);
    }
    // Drawn after the faint dots and 1.7 times as wide, so these words stay on top where dots
    // overlap.
    QPen freshPen(palette.fresh, 3.4 * rho);
    freshPen.setCapStyle(Qt::RoundCap);
    p.setPen(freshPen);
    p.drawPoints(fresh);
    QPen readyPen(palette.accent, 3.4 * rho);
    readyPen.setCapStyle(Qt::RoundCap);
    p.setPen(readyPen);
    p.drawPoints(ready);
    // Back to screen pixels; the labels, logo and ring below are not scaled by the camera.
    p.restore();

    for (const auto& label : plan.labels) wordMapPainterLabel(p, label, palette);

    // Set only when the model's logo is not null, so this test covers the image as well.
    if (frame.logoRect) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(*frame.logoRect, m.logo());
    }
    // A covered word has no dot to ring. The radius of 7 is in screen pixels and does not change
    // with the zoom.
    if (m.selectedWord() && !plan.covered.contains(*m.selectedWord())) {
        if (const WordMapWord* w = cache.wordBySense(*m.selectedWord())) {
            p.setPen(QPen(palette.accent, 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(T + s * QPointF(w->x, w->y), 7, 7);
        }
    }
}

}  // namespace tavirol
