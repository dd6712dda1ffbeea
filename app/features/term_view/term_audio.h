#pragma once
// The small controls through which a term is heard: the state of one (text, locale) as the
// pronunciation player reports it, the play-audio button with its slow badge and loop, and
// the once-per-installation tip that a second tap plays slower.
#include "base/di/pod.h"
#include "shared/services/text_to_speech/text_to_speech.h"

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace tavirol {

// Whether the slow-replay tip may show: a process-wide flag (dealt with in this run) over
// the preference "slow_replay_tip_shown" (shown on this installation).
class SlowReplayTip {
public:
    static inline const QString kPreferenceKey = QStringLiteral("slow_replay_tip_shown");

    // True when the tip may be shown now; a set preference sets the flag; a failed read: false.
    bool claim();
    // Sets the flag, then the preference; a failed write is ignored.
    void markShown();
    // Shows the tip again after the next qualifying play.
    void reset();

private:
    bool dealtWith_ = false;
};

extern const Pod<SlowReplayTip> slowReplayTipPod;

struct TipPlacement {
    bool above = false;
    int alignment = 0;  // -1 left edges, 0 centres, 1 right edges
    bool operator==(const TipPlacement&) const = default;
};

namespace SlowReplayTips {
// Above when the anchor's centre is lower than 0.6 of the screen height; aligned by the third
// of the screen width the centre lies in.
TipPlacement place(QPointF centre, QSizeF screen);
}  // namespace SlowReplayTips

// Follows the pronunciation player of one (text, locale): the speak-text button, the glow of
// a spoken text and the related-word chips read it.
class SpeechStateWatch : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY keyChanged)
    Q_PROPERTY(QString locale READ locale WRITE setLocale NOTIFY keyChanged)
    // "", "idle", "loading", "playing", "playingSlowly", "error"
    Q_PROPERTY(QString state READ stateName NOTIFY stateChanged)
    Q_PROPERTY(bool speaking READ speaking NOTIFY stateChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY stateChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    Q_PROPERTY(bool canSpeak READ canSpeak NOTIFY keyChanged)

public:
    explicit SpeechStateWatch(QObject* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& v);
    QString locale() const { return locale_; }
    void setLocale(const QString& v);

    std::optional<TtsPlaybackState> state() const { return state_; }
    QString stateName() const;
    bool speaking() const { return TtsPlaybackStates::isSpeaking(state_); }
    bool playing() const;
    bool failed() const { return state_ == TtsPlaybackState::error; }
    // A locale and a text that is not blank.
    bool canSpeak() const;

    // Plays the text as tapped (a second tap soon after plays slowly).
    Q_INVOKABLE void speak();

signals:
    void keyChanged();
    void stateChanged();
    // Every state the player emits, also a repeated one.
    void stateReceived(tavirol::TtsPlaybackState state);

private:
    void follow();

    QString text_, locale_;
    std::shared_ptr<TtsPlayer> player_;
    QMetaObject::Connection connection_;
    std::optional<TtsPlaybackState> state_;
};

// Places the slow-replay tip next to its button: QML feeds the geometry, show() decides.
class SlowReplayTipAnchor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool laidOut MEMBER laidOut_ NOTIFY geometryChanged)
    Q_PROPERTY(QPointF centre MEMBER centre_ NOTIFY geometryChanged)
    Q_PROPERTY(QSizeF screen MEMBER screen_ NOTIFY geometryChanged)
    Q_PROPERTY(bool showing READ showing NOTIFY tipChanged)
    Q_PROPERTY(bool above READ above NOTIFY tipChanged)
    Q_PROPERTY(int alignment READ alignment NOTIFY tipChanged)
    Q_PROPERTY(int hideAfterMs READ hideAfterMs WRITE setHideAfterMs NOTIFY tipChanged)

public:
    static constexpr int kHideAfterMs = 3500;
    explicit SlowReplayTipAnchor(QObject* parent = nullptr);

    void setGeometry(bool laidOut, QPointF centre, QSizeF screen);
    // Shows the bubble and gives true; false, changing nothing, when not laid out.
    Q_INVOKABLE bool show();
    Q_INVOKABLE void hide();

    bool showing() const { return showing_; }
    bool above() const { return placement_.above; }
    int alignment() const { return placement_.alignment; }
    int hideAfterMs() const { return hideTimer_.interval(); }
    void setHideAfterMs(int ms);

signals:
    void geometryChanged();
    void tipChanged();
    // Emitted at the start of show(), before the geometry is read: a view sets it then.
    void aboutToShow();

private:
    bool laidOut_ = false;
    QPointF centre_;
    QSizeF screen_;
    bool showing_ = false;
    TipPlacement placement_;
    QTimer hideTimer_;
};

// The play-audio button: loading and error rings, the slow badge, the loop of its icon, and
// the tip after a normal-speed play it started.
class TermPlayAudioButtonModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY keyChanged)
    Q_PROPERTY(QString locale READ locale WRITE setLocale NOTIFY keyChanged)
    Q_PROPERTY(tavirol::SlowReplayTipAnchor* anchor READ anchor WRITE setAnchor NOTIFY anchorChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool error READ error NOTIFY changed)
    Q_PROPERTY(bool slow READ slow NOTIFY changed)
    // The icon loops while running, one cycle per cycleMs; at rest it shows its last frame.
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(int cycleMs READ cycleMs NOTIFY changed)
    Q_PROPERTY(double restValue READ restValue CONSTANT)
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)

public:
    static constexpr int kNormalCycleMs = 1500;
    static constexpr int kSlowCycleMs = 3000;

    explicit TermPlayAudioButtonModel(QObject* parent = nullptr);

    QString text() const { return watch_.text(); }
    void setText(const QString& v) { watch_.setText(v); }
    QString locale() const { return watch_.locale(); }
    void setLocale(const QString& v) { watch_.setLocale(v); }
    SlowReplayTipAnchor* anchor() const { return anchor_; }
    void setAnchor(SlowReplayTipAnchor* a);

    bool loading() const { return loading_; }
    bool error() const { return error_; }
    bool slow() const { return slow_; }
    bool running() const { return running_; }
    int cycleMs() const { return slow_ ? kSlowCycleMs : kNormalCycleMs; }
    double restValue() const { return 1.0; }
    bool enabled() const { return !loading_ && !running_; }
    // True once the tip step showed the tip (for tests and the debug view).
    bool tipShownHere() const { return tipShownHere_; }

    Q_INVOKABLE void tap();

signals:
    void keyChanged();
    void anchorChanged();
    void changed();

private:
    void onState(TtsPlaybackState s);
    void tipStep();

    SpeechStateWatch watch_;
    SlowReplayTipAnchor* anchor_ = nullptr;
    bool loading_ = false, error_ = false, slow_ = false;
    bool tappedHere_ = false, lastPlayNormal_ = false;
    bool running_ = false;
    bool tipShownHere_ = false;
};

}  // namespace tavirol
