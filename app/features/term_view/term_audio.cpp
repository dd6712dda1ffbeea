/*
 * Follows the playback state of a spoken text, turns it into the look of a play button, and hints
 * once that a replay can be slower. A tap goes through the watch to the player, whose states come
 * back through stateReceived to onState(). When a normal-speed play begun by a tap ends, tipStep()
 * asks the shared tip whether it may show, has the anchor place it, and marks it shown if that
 * worked.
 */
#include "features/term_view/term_audio.h"

#include "platform/key_value_store.h"
#include "services/logger/logger_service.h"

namespace tavirol {

const Pod<SlowReplayTip> slowReplayTipPod([] { return std::make_shared<SlowReplayTip>(); });

bool SlowReplayTip::claim() {
    if (dealtWith_) return false;
    try {
        if (keyValueStorePod().getBool(kPreferenceKey).value_or(false)) {
            dealtWith_ = true;
            return false;
        }
        // Nothing is marked yet: the caller calls markShown() after the tip is on screen, so a
        // claim that leads to no bubble does not use the tip up.
        return true;
    } catch (const std::exception&) {
        // The flag stays unset, so the next claim reads the preference again.
        return false;
    }
}

void SlowReplayTip::markShown() {
    // Set before the write, so a failing store cannot bring the tip back during this run.
    dealtWith_ = true;
    try {
        keyValueStorePod().setBool(kPreferenceKey, true);
    } catch (const std::exception&) {
        // A lost write only lets the tip show again in a later run.
    }
}

void SlowReplayTip::reset() {
    dealtWith_ = false;
    try {
        keyValueStorePod().remove(kPreferenceKey);
    } catch (const std::exception&) {
    }
}

TipPlacement SlowReplayTips::place(QPointF centre, QSizeF screen) {
    TipPlacement p;
    // y grows downward. On a 300 x 1000 screen a centre at (50, 700) gives above, as 700 > 600,
    // and alignment -1, as 50 < 100; an x from 100 to 200 keeps the default 0.
    p.above = centre.y() > screen.height() * 0.6;
    if (centre.x() < screen.width() / 3.0) {
        p.alignment = -1;
    } else if (centre.x() > screen.width() * 2.0 / 3.0) {
        p.alignment = 1;
    }
    return p;
}

// ---- SpeechStateWatch ----------------------------------------------------------------------

SpeechStateWatch::SpeechStateWatch(QObject* parent) : QObject(parent) {}

void SpeechStateWatch::setText(const QString& v) {
    if (v == text_) return;
    text_ = v;
    follow();
    emit keyChanged();
}

void SpeechStateWatch::setLocale(const QString& v) {
    if (v == locale_) return;
    locale_ = v;
    follow();
    emit keyChanged();
}

bool SpeechStateWatch::canSpeak() const { return !locale_.isEmpty() && !text_.trimmed().isEmpty(); }

bool SpeechStateWatch::playing() const {
    return state_ == TtsPlaybackState::playing || state_ == TtsPlaybackState::playingSlowly;
}

QString SpeechStateWatch::stateName() const { return state_ ? TtsPlaybackStates::name(*state_) : QString(); }

// Rebinds to the player of the current text and locale. The old connection and state go first, so
// a state of the previous text is not taken for the new one. If there is nothing to speak or the
// player cannot be had, player_ stays null and speak() does nothing.
void SpeechStateWatch::follow() {
    disconnect(connection_);
    player_.reset();
    const bool hadState = state_.has_value();
    state_.reset();
    if (canSpeak()) {
        try {
            player_ = textToSpeechPod().player(text_, locale_);
            connection_ = connect(player_.get(), &TtsPlayer::stateChanged, this, [this](TtsPlaybackState s) {
                const bool changedState = state_ != s;
                // Stored before either signal, so a slot that reads state() sees the new value.
                state_ = s;
                emit stateReceived(s);
                if (changedState) emit stateChanged();
            });
        } catch (const std::exception& e) {
            static const DevLogger log(QStringLiteral("term-audio"));
            log.error(QStringLiteral("No pronunciation player"), e);
        }
    }
    if (hadState) emit stateChanged();
}

void SpeechStateWatch::speak() {
    if (player_) player_->play(true);
}

// ---- SlowReplayTipAnchor -------------------------------------------------------------------

SlowReplayTipAnchor::SlowReplayTipAnchor(QObject* parent) : QObject(parent) {
    hideTimer_.setSingleShot(true);
    hideTimer_.setInterval(kHideAfterMs);
    connect(&hideTimer_, &QTimer::timeout, this, &SlowReplayTipAnchor::hide);
}

void SlowReplayTipAnchor::setGeometry(bool laidOut, QPointF centre, QSizeF screen) {
    laidOut_ = laidOut;
    centre_ = centre;
    screen_ = screen;
    emit geometryChanged();
}

bool SlowReplayTipAnchor::show() {
    emit aboutToShow();  // the view refreshes the geometry: the list may have scrolled since
    // The geometry is read right after the signal, so a view has to set it in a directly connected
    // slot.
    if (!laidOut_ || screen_.isEmpty()) return false;
    placement_ = SlowReplayTips::place(centre_, screen_);
    showing_ = true;
    // Showing again while the bubble is up restarts the full delay.
    hideTimer_.start();
    emit tipChanged();
    return true;
}

void SlowReplayTipAnchor::hide() {
    hideTimer_.stop();
    if (!showing_) return;
    showing_ = false;
    emit tipChanged();
}

void SlowReplayTipAnchor::setHideAfterMs(int ms) {
    if (ms == hideTimer_.interval()) return;
    // Zero or a negative delay becomes 1 ms.
    hideTimer_.setInterval(std::max(1, ms));
    emit tipChanged();
}

// ---- TermPlayAudioButtonModel -------------------------------------------------------------

TermPlayAudioButtonModel::TermPlayAudioButtonModel(QObject* parent) : QObject(parent) {
    connect(&watch_, &SpeechStateWatch::keyChanged, this, &TermPlayAudioButtonModel::keyChanged);
    // Uses stateReceived rather than stateChanged, so repeated states reach onState() too.
    connect(&watch_, &SpeechStateWatch::stateReceived, this, &TermPlayAudioButtonModel::onState);
}

void TermPlayAudioButtonModel::setAnchor(SlowReplayTipAnchor* a) {
    if (a == anchor_) return;
    anchor_ = a;
    emit anchorChanged();
}

void TermPlayAudioButtonModel::tap() {
    if (!enabled()) return;
    // Marks the coming play as begun here; states that arrive without a tap cannot lead to the
    // tip. lastPlayNormal_ is cleared so that an earlier play does not count for this one.
    tappedHere_ = true;
    lastPlayNormal_ = false;
    watch_.speak();
}

// A tap followed by loading, playing and idle reaches tipStep(). With playingSlowly instead of
// playing, or with an error, it does not. Loading leaves slow_ as it was, so the badge holds until
// the speed of the new play is known.
void TermPlayAudioButtonModel::onState(TtsPlaybackState s) {
    switch (s) {
        case TtsPlaybackState::loading:
            loading_ = true;
            error_ = false;
            break;
        case TtsPlaybackState::playing:
            loading_ = false;
            slow_ = false;
            lastPlayNormal_ = true;
            running_ = true;
            break;
        case TtsPlaybackState::playingSlowly:
            loading_ = false;
            slow_ = true;
            lastPlayNormal_ = false;
            running_ = true;
            break;
        case TtsPlaybackState::idle:
            loading_ = error_ = slow_ = false;
            running_ = false;
            if (tappedHere_ && lastPlayNormal_) tipStep();
            tappedHere_ = false;
            break;
        case TtsPlaybackState::error:
            loading_ = slow_ = false;
            error_ = true;
            running_ = false;
            tappedHere_ = false;
            break;
    }
    emit changed();
}

void TermPlayAudioButtonModel::tipStep() {
    try {
        // At a slow speed of 1.0 or more a replay would not sound slower, so the tip would
        // mislead.
        if (textToSpeechPod().remoteSlowSpeed() >= 1.0) return;
    } catch (const std::exception&) {
        return;
    }
    auto& tip = slowReplayTipPod();
    if (!tip.claim() || !anchor_) return;
    if (anchor_->show()) {
        tipShownHere_ = true;
        tip.markShown();
    }
}

}  // namespace tavirol
