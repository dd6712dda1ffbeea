/*
 * Lays a moving highlight, or a flat colour, over another item's painted pixels. takeMask()
 * requests an image of the source and stores it once the grab is ready. paint() builds the overlay
 * from that mask and the current phase, colour and tint, so those three can change without a new
 * grab.
 */
#include "features/term_view/speaking_shine.h"

#include "core/theme/decorations.h"

#include <QLinearGradient>
#include <QPainter>
#include <QQuickItemGrabResult>
#include <QQuickWindow>

namespace tavirol {

QColor SpeakingShineLook::bandColor(const QColor& primary) { return lerpColor(primary, QColor(Qt::white), 0.45); }

QImage SpeakingShineLook::overlay(const QImage& mask, double t, const QColor& color, bool tint) {
    if (mask.isNull()) return {};
    // in the mask's own pixels: the caller scales the result onto the child
    QImage pixels = mask;
    // A mask with a pixel ratio of 2 would be drawn at half size and cover just a quarter of out.
    pixels.setDevicePixelRatio(1);
    QImage out(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    const double w = pixels.width();
    if (tint) {
        p.fillRect(out.rect(), color);
    } else {
        // With w = 200, t = 0 puts the visible part at -140 to -60, t = 0.5 centres it at 100 and
        // t = 1 puts it at 260 to 340, so a sweep starts and ends out of sight.
        const double shift = w * (2 * t - 1);
        QColor clear = color;
        clear.setAlpha(0);
        QLinearGradient band(QPointF(shift, 0), QPointF(shift + w, 0));
        band.setColorAt(0.0, clear);
        band.setColorAt(0.3, clear);
        band.setColorAt(0.45, color);
        band.setColorAt(0.55, color);
        band.setColorAt(0.7, clear);
        band.setColorAt(1.0, clear);
        p.fillRect(out.rect(), band);
    }
    // Keeps the fill in proportion to the mask's alpha, so the fill must come first; the mask's
    // own colours do not matter.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, pixels);
    p.end();
    return out;
}

SpeakingShinePainter::SpeakingShinePainter(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void SpeakingShinePainter::setSource(QQuickItem* item) {
    if (source_ == item) return;
    if (source_) disconnect(source_, nullptr, this, nullptr);
    source_ = item;
    if (source_) {
        connect(source_, &QQuickItem::widthChanged, this, &SpeakingShinePainter::takeMask);
        connect(source_, &QQuickItem::heightChanged, this, &SpeakingShinePainter::takeMask);
        connect(source_, &QQuickItem::windowChanged, this, &SpeakingShinePainter::takeMask);
    }
    emit sourceChanged();
    takeMask();
}

void SpeakingShinePainter::setActive(bool v) {
    if (active_ == v) return;
    active_ = v;
    emit activeChanged();
    takeMask();
    update();
}

void SpeakingShinePainter::setTint(bool v) {
    if (tint_ == v) return;
    tint_ = v;
    emit lookChanged();
    update();
}

void SpeakingShinePainter::setColor(const QColor& v) {
    if (color_ == v) return;
    color_ = v;
    emit lookChanged();
    update();
}

void SpeakingShinePainter::setPhase(double v) {
    if (phase_ == v) return;
    phase_ = v;
    emit lookChanged();
    // The phase moves the band alone, so a tinted or inactive painter needs no repaint here.
    if (active_ && !tint_) update();
}

// The source's look is taken when the glow starts and again when the source changes size or
// window while it glows; a grab needs the source drawn in a window.
void SpeakingShinePainter::takeMask() {
    if (!active_ || !source_ || source_->width() <= 0 || source_->height() <= 0 || !source_->window()) return;
    QQuickWindow* window = source_->window();
    // Drops an earlier wait, so repeated calls do not pile up visibility connections.
    disconnect(waitForWindow_);
    if (!window->isVisible()) {  // grabbed once the window shows
        waitForWindow_ = connect(window, &QWindow::visibleChanged, this, &SpeakingShinePainter::takeMask);
        return;
    }
    grab_ = source_->grabToImage();
    if (!grab_) return;
    const QSharedPointer<QQuickItemGrabResult> grab = grab_;
    connect(grab.data(), &QQuickItemGrabResult::ready, this, [this, grab] {
        // A newer call has replaced grab_, so this late result shows an outdated look and is
        // dropped.
        if (grab != grab_) return;
        // Read before mask_ is overwritten, so that a new mask after a resize does not signal a
        // change of masked.
        const bool was = masked();
        mask_ = grab->image();
        grab_.reset();
        if (masked() != was) emit maskedChanged();
        update();
    });
}

void SpeakingShinePainter::paint(QPainter* painter) {
    if (!active_ || mask_.isNull()) return;
    const QImage look = SpeakingShineLook::overlay(mask_, phase_, color_, tint_);
    painter->drawImage(QRectF(0, 0, width(), height()), look);
}

}  // namespace tavirol
