/*
 * Stands in for the device's audio session and sound players, so a test can drive playback by hand
 * and read back what was asked. The session writes its configure and switch calls into public
 * fields and turns a flag into a throw; the factory makes each player, lets the test prepare it
 * and keeps it. A player's asynchronous operations go through one private step that notes the
 * call, then answers, throws or suspends. Changes of state, position or rate come after that step,
 * so a call that fails or hangs changes none of them.
 */
#pragma once
// Fakes of the audio layers: a session that notes every call (with the time since the fake
// was made) and can refuse or fail, and scripted sound players whose steps can be told to
// fail or never answer. A scripted player plays only when the test says it ended.
#include "platform/audio_session.h"
#include "platform/sound_player.h"

#include <QCoro/QCoroSignal>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <vector>

namespace tavirol::test {

class FakeAudioSession final : public AudioSession {
public:
    struct Switch {
        bool on;
        qint64 atMs;
    };

    FakeAudioSession() { clock.start(); }

    // The call is noted before the failure check, and a throw leaves configuration at the last
    // accepted value, or empty if there was none. failConfigure stays in force until the test
    // clears it.
    void configure(const AudioSessionConfiguration& c) override {
        calls << QStringLiteral("configure");
        if (failConfigure) throw AppError(QStringLiteral("configure failed"));
        configuration = c;
    }
    void setGlobalShortSoundContext(const ShortSoundContext&) override {}
    bool setActive(bool on) override {
        calls << (on ? QStringLiteral("on") : QStringLiteral("off"));
        switches.push_back({on, clock.elapsed()});
        if (failSwitch) {
            // Cleared before the throw, so one failure is used up by one call: the first
            // setActive(true) throws, a second returns answer. Both are in calls and switches.
            failSwitch = false;
            throw AppError(QStringLiteral("switch failed"));
        }
        return answer;
    }
    void interrupt(bool began) { emit interruption(began, QStringLiteral("default")); }
    void reset() { emit mediaServicesReset(); }

    QElapsedTimer clock;
    QStringList calls;
    std::vector<Switch> switches;
    std::optional<AudioSessionConfiguration> configuration;
    bool answer = true;
    bool failConfigure = false;
    bool failSwitch = false;  // the next switch throws
};

// What a scripted player's steps do.
enum class FakeStep { answer, fail, hang };

class FakeSoundPlayer final : public SoundPlayer {
public:
    using SoundPlayer::SoundPlayer;

    QCoro::Task<void> setSource(QString file) override {
        const QString name = QStringLiteral("source ") + file;
        co_await step(name, onSource, file);
    }
    QCoro::Task<void> resume() override {
        const QString name = QStringLiteral("resume");
        co_await step(name, onResume);
        setState(SoundPlayerState::playing);
    }
    QCoro::Task<void> pause() override {
        const QString name = QStringLiteral("pause");
        co_await step(name, FakeStep::answer);
        setState(SoundPlayerState::paused);
    }
    QCoro::Task<void> stop() override {
        const QString name = QStringLiteral("stop");
        co_await step(name, onStop);
        setState(SoundPlayerState::stopped);
    }
    QCoro::Task<void> seek(qint64 ms) override {
        const QString name = QStringLiteral("seek ") + QString::number(ms);
        co_await step(name, FakeStep::answer);
        position = ms;
    }
    QCoro::Task<void> setRate(double r) override {
        // Matched by exact double value, so a test must insert the very number the caller passes.
        // A refused 1.5 is noted as "rate 1.5" and rate_ keeps its old value.
        const bool refuse = refusedRates.count(r) > 0;
        const QString name = QStringLiteral("rate ") + QString::number(r);
        co_await step(name, refuse ? FakeStep::fail : FakeStep::answer);
        rate_ = r;
    }
    void setVolume(double v) override { volume = v; }
    void setKeepSourceAtEnd(bool) override {}
    void dispose() override {
        steps << QStringLiteral("dispose");
        setState(SoundPlayerState::disposed);
    }
    double rate() const override { return rate_; }
    SoundPlayerState state() const override { return state_; }
    qint64 positionMs() const override { return position; }
    std::optional<qint64> durationMs() const override { return duration; }

    // The test ends the sound.
    void complete() { setState(SoundPlayerState::completed); }
    void fail(const QString& message) { emit errorOccurred(message); }

    QStringList steps;
    FakeStep onSource = FakeStep::answer;
    FakeStep onResume = FakeStep::answer;
    FakeStep onStop = FakeStep::answer;
    std::set<double> refusedRates;
    // A source that does not exist fails like the platform's player.
    bool checkFiles = false;
    double volume = 1.0;
    qint64 position = 0;
    std::optional<qint64> duration;

private:
    // The name is noted first, so steps also shows calls that then fail or hang. With checkFiles
    // on, a missing file throws "no file" ahead of whatever how asks for; an empty path is not
    // checked.
    QCoro::Task<void> step(QString name, FakeStep how, QString file = {}) {
        steps << name;
        if (checkFiles && !file.isEmpty() && !QFileInfo(file).isFile()) throw SoundPlayerError(QStringLiteral("no file ") + file);
        if (how == FakeStep::fail) throw SoundPlayerError(name + QStringLiteral(" refused"));
        if (how == FakeStep::hang) {
            // Never answers; the caller's time-out gives up on it.
            auto never = std::make_shared<QObject>();
            co_await qCoro(never.get(), &QObject::objectNameChanged);
        }
    }
    void setState(SoundPlayerState s) {
        // Listeners hear changes only: complete() called twice in a row emits once. The field is
        // set before the signal, so a listener that reads state() gets the new value.
        if (s == state_) return;
        state_ = s;
        emit stateChanged(s);
    }
    SoundPlayerState state_ = SoundPlayerState::stopped;
    double rate_ = 1.0;
};

class FakeSoundPlayerFactory final : public SoundPlayerFactory {
public:
    std::shared_ptr<SoundPlayer> createShortSoundPlayer(const QString& id) override { return make(id); }
    std::shared_ptr<SoundPlayer> createFilePlayer(const QString& id) override { return make(id); }

    // The players made so far, by id, in order.
    std::vector<std::shared_ptr<FakeSoundPlayer>> made;
    // With two players of the same id this gives the older one; look in made for the later ones.
    std::shared_ptr<FakeSoundPlayer> byId(const QString& id) const {
        for (const auto& p : made)
            if (p->id() == id) return p;
        return nullptr;
    }
    QStringList ids() const {
        QStringList out;
        for (const auto& p : made) out << p->id();
        return out;
    }
    // Set up every player this factory makes from now on.
    std::function<void(FakeSoundPlayer&)> prepare;

private:
    std::shared_ptr<SoundPlayer> make(const QString& id) {
        auto p = std::make_shared<FakeSoundPlayer>(id);
        // Runs before the caller gets the player, so a step set to fail or a refused rate holds
        // from the first call.
        if (prepare) prepare(*p);
        // Shared ownership keeps the player alive after the code under test drops it, so its steps
        // can still be read.
        made.push_back(p);
        return p;
    }
};

}  // namespace tavirol::test
