/*
 * Turns a stream of sound levels into a scrolling row of bars. A 16 ms timer calls frame(), which
 * takes the latest level into the samples once enough time has passed and asks for a repaint if
 * they moved. paint() has voiceWaveBars() lay out the stored values and draws them in the two
 * colours. setLevel() only stores its value, so a new level shows at the next sample.
 */
#include "features/term_addition/term_addition_voice_wave.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace tavirol {

bool VoiceWaveSamples::sample(double level) {
    // With silence after 1.0 the values go 0.6, 0.36, 0.216, 0.13, 0.078: the fifth is the first
    // one quiet.
    smoothed = level > smoothed ? level : 0.6 * smoothed + 0.4 * level;
    // Equal values rotate into themselves, so after 34 samples of a steady level nothing changes
    // and no repaint follows.
    const auto before = values;
    std::rotate(values.begin(), values.begin() + 1, values.end());
    values.back() = smoothed;
    return before != values;
}

std::vector<VoiceWaveBar> voiceWaveBars(const std::array<double, VoiceWaveSamples::kBars>& values, double width,
                                        double height) {
    std::vector<VoiceWaveBar> bars;
    if (width <= 0 || height <= 0) return bars;
    const double slot = width / VoiceWaveSamples::kBars;
    const double thickness = std::min(0.55 * slot, 3.0);
    bars.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double v = std::clamp(values[i], 0.0, 1.0);
        // A silent bar is as high as it is thick and, with paint()'s corner radius, becomes a
        // round dot.
        const double h = std::max(v * height, thickness);
        const double cx = slot * (double(i) + 0.5);
        bars.push_back({QRectF(cx - thickness / 2, (height - h) / 2, thickness, h), values[i] < 0.08});
    }
    return bars;
}

TermAdditionVoiceWave::TermAdditionVoiceWave(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    frames_.setInterval(16);
    connect(&frames_, &QTimer::timeout, this, &TermAdditionVoiceWave::frame);
    sinceSample_.start();
    frames_.start();
}

void TermAdditionVoiceWave::frame() {
    if (sinceSample_.elapsed() < kSampleMs) return;
    sinceSample_.restart();
    if (samples_.sample(level_)) update();
}

void TermAdditionVoiceWave::setLevel(double level) {
    if (level == level_) return;
    level_ = level;
    emit levelChanged();
}

void TermAdditionVoiceWave::setRunning(bool running) {
    if (running == running_) return;
    running_ = running;
    if (running_) {
        // Stopped time does not count: the first sample comes a full interval after the restart.
        sinceSample_.restart();
        frames_.start();
    } else {
        frames_.stop();
    }
    emit runningChanged();
}

void TermAdditionVoiceWave::setAccentColor(const QColor& c) {
    if (c == accent_) return;
    accent_ = c;
    update();
    emit colorsChanged();
}

void TermAdditionVoiceWave::setQuietColor(const QColor& c) {
    if (c == quiet_) return;
    quiet_ = c;
    update();
    emit colorsChanged();
}

void TermAdditionVoiceWave::paint(QPainter* painter) {
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    for (const auto& bar : voiceWaveBars(samples_.values, width(), height())) {
        painter->setBrush(bar.quiet ? quiet_ : accent_);
        const double r = bar.rect.width() / 2;
        painter->drawRoundedRect(bar.rect, r, r);
    }
}

}  // namespace tavirol
