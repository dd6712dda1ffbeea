#pragma once
// The dictation's sound-level wave: 34 bars in a strip, the newest on the right. A sample
// is taken at most once every 70 ms; it follows a rise at once and a fall smoothly. The
// strip is repainted only when a value or a colour changed, and stands still while
// `running` is false (reduced motion, or the box is not shown).
#include <QColor>
#include <QElapsedTimer>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <array>
#include <vector>

namespace tavirol {

struct VoiceWaveSamples {
    static constexpr int kBars = 34;
    std::array<double, kBars> values{};
    double smoothed = 0;

    // Takes the level: a rise is taken as it is, a fall is eased (0.6 old, 0.4 new). The
    // oldest value is dropped and the smoothed level appended. Whether a value changed.
    bool sample(double level);
};

struct VoiceWaveBar {
    QRectF rect;
    bool quiet = false;  // drawn in the quiet colour (value below 0.08)
};

// The bars of the values in a strip of the given size: a slot of width / 34 each, 0.55 of
// it thick (at most 3), as high as the value (held within 0 and 1) times the strip's
// height and at least as thick, centred in the slot and on the middle line.
std::vector<VoiceWaveBar> voiceWaveBars(const std::array<double, VoiceWaveSamples::kBars>& values, double width,
                                        double height);

class TermAdditionVoiceWave : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double level READ level WRITE setLevel NOTIFY levelChanged)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(QColor accentColor READ accentColor WRITE setAccentColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor quietColor READ quietColor WRITE setQuietColor NOTIFY colorsChanged)
public:
    static constexpr int kSampleMs = 70;

    explicit TermAdditionVoiceWave(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    double level() const { return level_; }
    void setLevel(double level);
    bool running() const { return running_; }
    void setRunning(bool running);
    QColor accentColor() const { return accent_; }
    void setAccentColor(const QColor& c);
    QColor quietColor() const { return quiet_; }
    void setQuietColor(const QColor& c);
    const VoiceWaveSamples& samples() const { return samples_; }

signals:
    void levelChanged();
    void runningChanged();
    void colorsChanged();

private:
    void frame();

    VoiceWaveSamples samples_;
    double level_ = 0;
    bool running_ = true;
    QColor accent_ = Qt::black;
    QColor quiet_ = Qt::gray;
    QTimer frames_;
    QElapsedTimer sinceSample_;
};

}  // namespace tavirol
