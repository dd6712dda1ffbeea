/*
 * Each opened path is listed, and the players it yields write their plays and stops into the one
 * shared `events` list, so the order across several players stays visible.
 */
#pragma once
// Players that open at once with a given duration and record play and stop with the
// clock's time.
#include "platform/widget_sound_player.h"
#include "platform/widget_clock.h"

#include <QStringList>

namespace tavirol::widget::test {

class FakeSoundPlayers final : public SoundPlayers {
public:
    explicit FakeSoundPlayers(const WidgetClock& clock) : clock_(clock) {}

    void open(const QString& path, Ready ready) override {
        opened << path;
        if (!openError.isEmpty()) {
            // `ready` runs before `open` returns, with a null player and the error text, or with a
            // player and an empty text.
            ready(nullptr, openError);
            return;
        }
        ready(std::make_unique<Player>(*this, path), QString());
    }

    qint64 durationMs = 2000;
    bool starts = true;
    QString openError;
    QStringList opened;
    QStringList events;

private:
    class Player final : public SoundPlayer {
    public:
        Player(FakeSoundPlayers& owner, QString path) : owner_(owner), name_(QFileInfo(path).fileName()) {}
        bool play() override {
            // Recorded even when `starts` makes play() answer false.
            owner_.events << owner_.at() + QStringLiteral(" play ") + name_;
            return owner_.starts;
        }
        void stop() override { owner_.events << owner_.at() + QStringLiteral(" stop ") + name_; }
        // Read at each call, so changing the owner's value also affects players already open.
        qint64 durationMs() const override { return owner_.durationMs; }

    private:
        FakeSoundPlayers& owner_;
        QString name_;
    };
    QString at() const { return QString::number(clock_.now().toMSecsSinceEpoch()); }
    const WidgetClock& clock_;
};

}  // namespace tavirol::widget::test
