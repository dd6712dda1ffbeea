#include "widget_sound_player.h"

#include <QAudioOutput>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

namespace tavirol::widget {

namespace {

constexpr int kMediaOpenDeadlineMs = 10000;

class MediaSoundPlayer final : public QObject, public SoundPlayer {
public:
    // Without an audio device the player gets no output: Qt's FFmpeg renderer crashes
    // writing to a missing device, and there is nothing to hear anyway.
    MediaSoundPlayer() {
        if (!QMediaDevices::audioOutputs().isEmpty()) player_.setAudioOutput(&output_);
    }
    ~MediaSoundPlayer() override { player_.disconnect(); }

    bool play() override {
        player_.play();
        return player_.error() == QMediaPlayer::NoError;
    }
    void stop() override { player_.stop(); }
    qint64 durationMs() const override { return player_.duration(); }

    QMediaPlayer& media() { return player_; }

private:
    QAudioOutput output_;
    QMediaPlayer player_;
};

}  // namespace

void MediaSoundPlayers::open(const QString& path, Ready ready) {
    auto player = std::make_unique<MediaSoundPlayer>();
    MediaSoundPlayer* raw = player.get();
    // Whatever happens first hands the player (or the reason) over, once.
    auto pending = std::make_shared<std::pair<std::unique_ptr<MediaSoundPlayer>, Ready>>(std::move(player), std::move(ready));
    auto finish = [pending](bool loaded, QString error) {
        if (!pending->second) return;
        Ready handOver = std::move(pending->second);
        pending->second = nullptr;
        std::unique_ptr<MediaSoundPlayer> p = std::move(pending->first);
        if (loaded) {
            p->media().disconnect();
            handOver(std::move(p), QString());
        } else {
            // Deleted on a later turn: this may run inside one of the player's signals.
            if (p) p.release()->deleteLater();
            handOver(nullptr, error);
        }
    };
    QObject::connect(&raw->media(), &QMediaPlayer::mediaStatusChanged, &raw->media(), [finish, raw](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::LoadedMedia && raw->durationMs() > 0) finish(true, {});
        if (status == QMediaPlayer::InvalidMedia) finish(false, raw->media().errorString());
    });
    QObject::connect(&raw->media(), &QMediaPlayer::durationChanged, &raw->media(), [finish, raw](qint64 duration) {
        if (duration > 0 && raw->media().mediaStatus() == QMediaPlayer::LoadedMedia) finish(true, {});
    });
    QObject::connect(&raw->media(), &QMediaPlayer::errorOccurred, &raw->media(), [finish](QMediaPlayer::Error, const QString& text) {
        finish(false, text);
    });
    QTimer::singleShot(kMediaOpenDeadlineMs, &raw->media(), [finish] { finish(false, QStringLiteral("the file did not open in time")); });
    raw->media().setSource(QUrl::fromLocalFile(path));
}

}  // namespace tavirol::widget
