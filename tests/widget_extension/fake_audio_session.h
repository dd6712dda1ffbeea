/*
 * Keeps the last accepted setup and the active flag in memory and appends one text line per
 * accepted change to `events`, so a test can compare order and times as plain strings.
 */
#pragma once
// Records every change of the audio session with the clock's time.
#include "platform/widget_audio_session.h"
#include "platform/widget_clock.h"

#include <QStringList>

namespace tavirol::widget::test {

class FakeAudioSession final : public AudioSession {
public:
    explicit FakeAudioSession(const WidgetClock& clock) : clock_(clock) {}

    AudioSessionSetup setup() const override { return setup_; }
    std::optional<QString> setSetup(const AudioSessionSetup& setup) override {
        // A refusal returns before anything is stored or recorded, so `setup()` still answers the
        // earlier setup; a returned text means failure, nullopt success.
        if (failSetup) return QStringLiteral("the category was refused");
        setup_ = setup;
        // With the clock at 1500 ms the starting setup would read "1500 setup
        // ambient/default/mixWithOthers".
        events << QStringLiteral("%1 setup %2/%3/%4").arg(at(), setup.category, setup.mode, setup.options.join(QLatin1Char(',')));
        return std::nullopt;
    }
    std::optional<QString> setActive(bool active, bool notifyOthers) override {
        active_ = active;
        events << QStringLiteral("%1 %2%3").arg(at(), active ? QStringLiteral("activate") : QStringLiteral("deactivate"),
                                                notifyOthers ? QStringLiteral(" notifying others") : QString());
        return std::nullopt;
    }
    bool active() const { return active_; }

    QStringList events;
    bool failSetup = false;

private:
    QString at() const { return QString::number(clock_.now().toMSecsSinceEpoch()); }
    // Held by reference, so the clock must outlive the session.
    const WidgetClock& clock_;
    AudioSessionSetup setup_{QStringLiteral("ambient"), QStringLiteral("default"), {QStringLiteral("mixWithOthers")}};
    bool active_ = false;
};

}  // namespace tavirol::widget::test
