#pragma once
// Countdowns and the marquee's timing.
//
// CountdownState counts whole seconds down to zero, one tick a second (`tickMs`), and
// reports `finished` one tick after it first shows 0; created with 0 or fewer seconds it
// finishes at once, once. A new number of seconds resets the remaining time without
// restarting a countdown that has finished. Countdown.qml shows `remainingSeconds`.
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

// The marquee's scroll round for a text of `textWidth` in a box of `boxWidth`: no scroll
// when the text fits; otherwise a pause, a linear scroll over (width + 16) × 47 ms cut to a
// whole number, a pause, and a jump back.
struct MarqueeRound {
    bool needsScroll = false;
    double distance = 0;   // text width + 16
    int scrollMs = 0;
    int pauseMs = 1000;
    int roundMs() const { return needsScroll ? pauseMs + scrollMs + pauseMs : 0; }
};
MarqueeRound marqueeRound(double textWidth, double boxWidth);

class MarqueeTiming : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double textWidth MEMBER textWidth_ NOTIFY changed)
    Q_PROPERTY(double boxWidth MEMBER boxWidth_ NOTIFY changed)
    Q_PROPERTY(bool needsScroll READ needsScroll NOTIFY changed)
    Q_PROPERTY(double distance READ distance NOTIFY changed)
    Q_PROPERTY(int scrollMs READ scrollMs NOTIFY changed)
    Q_PROPERTY(int pauseMs READ pauseMs NOTIFY changed)
public:
    using QObject::QObject;
    bool needsScroll() const { return round().needsScroll; }
    double distance() const { return round().distance; }
    int scrollMs() const { return round().scrollMs; }
    int pauseMs() const { return round().pauseMs; }

signals:
    void changed();

private:
    MarqueeRound round() const { return marqueeRound(textWidth_, boxWidth_); }
    double textWidth_ = 0;
    double boxWidth_ = 0;
};

class CountdownState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int seconds READ seconds WRITE setSeconds NOTIFY secondsChanged)
    Q_PROPERTY(double remainingSeconds READ remainingSeconds NOTIFY remainingChanged)
    Q_PROPERTY(int tickMs READ tickMs WRITE setTickMs NOTIFY tickMsChanged)
    Q_PROPERTY(bool isFinished READ isFinished NOTIFY remainingChanged)
public:
    static constexpr int kTickMs = 1000;
    explicit CountdownState(QObject* parent = nullptr);

    int seconds() const { return seconds_; }
    void setSeconds(int seconds);
    double remainingSeconds() const { return static_cast<double>(remainingUs_) / 1e6; }
    qint64 remainingUs() const { return remainingUs_; }
    int tickMs() const { return tickMs_; }
    void setTickMs(int ms);
    bool isFinished() const { return finished_; }
    // A tick is due: the remaining time can still change by itself.
    bool isTicking() const { return timer_.isActive(); }
    // Starts counting (QML calls it on completion; C++ owners after setting the seconds).
    Q_INVOKABLE void start();

signals:
    void secondsChanged();
    void remainingChanged();
    void tickMsChanged();
    void finished();

private:
    void tick();
    int seconds_ = 0;
    bool started_ = false;
    qint64 remainingUs_ = 0;
    bool finished_ = false;
    int tickMs_ = kTickMs;
    QTimer timer_;
};

}  // namespace tavirol
