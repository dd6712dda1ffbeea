#include "word_speaker.h"

#include "platform/widget_sound_player.h"
#include "platform/system_log.h"
#include "platform/widget_clock.h"
#include "store/word_store.h"

#include <QPointer>

namespace tavirol::widget {

WordSpeaker::WordSpeaker(const WordStore& store, AudioSession& session, SoundPlayers& players, WidgetClock& clock,
                         SystemLog& log)
    : store_(store), session_(session), players_(players), clock_(clock), log_(log) {}

WordSpeaker::~WordSpeaker() = default;

void WordSpeaker::play(const QString& name, std::function<void()> done) {
    const std::optional<QString> file = store_.soundFile(name);
    if (!file || !WordStore::isRegularFile(*file)) {
        if (done) done();
        return;
    }
    const int myTurn = ++turn_;
    // While an earlier playback still borrows the session, its saved setup is the one to
    // restore: saving again would keep the borrowed setup for good.
    if (!saved_) saved_ = session_.setup();
    QPointer<QObject> alive(&context_);
    auto finish = [this, alive, myTurn, name, done](const std::optional<QString>& failure) {
        if (!alive) return;
        if (failure) log_.write(QStringLiteral("TavirolWidget: playing ") + name + QStringLiteral(" failed: ") + *failure);
        handBack(myTurn);
        if (done) done();
    };
    if (auto failed = session_.setSetup({QStringLiteral("playback"), QStringLiteral("spokenAudio"),
                                         {QStringLiteral("mixWithOthers"), QStringLiteral("duckOthers")}})) {
        finish(failed);
        return;
    }
    if (auto failed = session_.setActive(true, false)) {
        finish(failed);
        return;
    }
    if (player_) player_->stop();
    players_.open(*file, [this, alive, myTurn, name, finish](std::unique_ptr<SoundPlayer> opened, QString error) {
        if (!alive) return;
        if (!opened) {
            finish(error.isEmpty() ? QStringLiteral("the player could not be made") : error);
            return;
        }
        // A newer playback started while this file opened: it owns the player now.
        if (turn_ != myTurn) {
            finish(std::nullopt);
            return;
        }
        player_ = std::move(opened);
        if (!player_->play()) log_.write(QStringLiteral("TavirolWidget: ") + name + QStringLiteral(" didn't start"));
        clock_.after(player_->durationMs() + kMarginMs, &context_, [finish] { finish(std::nullopt); });
    });
}

void WordSpeaker::handBack(int turn) {
    if (turn != turn_) return;
    // The player is let go without being stopped: its sound ended a moment ago.
    player_.reset();
    session_.setActive(false, true);
    if (saved_) session_.setSetup(*saved_);
    saved_.reset();
}

}  // namespace tavirol::widget
