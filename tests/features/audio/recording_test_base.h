/*
 * Lets a test drive a real AudioPlayerNotifier and the recordings store without any sound. SetUp
 * puts the fakes behind the audio pods and only then builds the notifier over them; TearDown drops
 * the overrides before the base class tears down. The fakes are also members, so a test can fill
 * them or read their counters after set-up. For content, storedList writes recordings for the tab,
 * while storedTerms followed by showTerms fills the picker.
 */
#pragma once
// The fixture of the recordings tab and the making of a recording: the listening world of
// u1 (its synced English-to-Spanish course current) with the listening player over fake
// players, controls and sessions, and helpers for terms shown by the picker.
#include "features/audio/recording_create.h"
#include "features/word_list/word_list_context.h"
#include "services/i18n/i18n_service.h"
#include "shared/listening_test_base.h"
#include "shared/services/player_service/app_audio_session_coordinator.h"
#include "shared/services/player_service/player_service.h"
#include "support/fake_audio.h"
#include "support/fake_media_controls.h"
#include "support/fake_playback_sessions.h"

#include <QTest>

namespace tavirol::test {

class RecordingFlowTest : public ListeningTest {
protected:
    void SetUp() override {
        ListeningTest::SetUp();
        using namespace std::chrono_literals;
        audioSessionPod.overrideWith(std::make_shared<FakeAudioSession>());
        soundPlayerFactoryPod.overrideWith(factory);
        appAudioSessionCoordinatorPod.overrideWith(std::make_shared<AppAudioSessionCoordinator>(AudioSessionCoordinatorSettings{5ms}));
        // The path is built from the name alone, without a look at the disk: "cat" gives
        // "sounds/cat.mp3".
        audioPlayerServicePod.overrideWith(
            std::make_shared<PlayerService>([](const QString& e) { return QStringLiteral("sounds/") + e + QStringLiteral(".mp3"); }));
        mediaControlsPod.overrideWith(controls);
        playbackSessionSourcePod.overrideWith(source);
        run(userPreferencesPod().ready());
        player = std::make_shared<AudioPlayerNotifier>(AudioPlayerSettings{.wait = waits.function()});
        audioPlayerStateProvider.overrideWith(player);
        // Runs the event loop until the controls are ready. A failure here is fatal in SetUp, so
        // GoogleTest skips the test body.
        ASSERT_TRUE(QTest::qWaitFor([&] { return player->controlsReady(); }, 5000));
    }
    void TearDown() override {
        audioPlayerStateProvider.overrideWith(nullptr);
        recordingCreateStateProvider.overrideWith(nullptr);
        wordListContextPod.overrideWith(nullptr);
        ListeningTest::TearDown();
    }

    // `n` stored terms named "term 01", "term 02", ...
    std::vector<WordRef> storedTerms(int n, const QString& prefix = QStringLiteral("term ")) {
        std::vector<WordRef> out;
        // The number is padded to two digits so that text order equals number order: "term 02"
        // sorts before "term 10".
        for (int i = 1; i <= n; ++i)
            out.push_back(std::make_shared<WordIsar>(storeTerm(course, prefix + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')))));
        return out;
    }
    // The terms the picker shows.
    static void showTerms(const std::vector<WordRef>& terms) { wordListContextPod().derived().setDraftWords(terms); }
    static QString t(const char* key, const QStringList& args = {}) {
        return i18nServicePod().translate(QString::fromLatin1(key), args);
    }
    // The service receives a single term, so `count` and `durationMs` are written over the stored
    // row afterwards. A row may thus claim 12 words while only one is stored.
    Recording storedList(const QString& name, std::int64_t count, std::optional<std::int64_t> durationMs) {
        Recording r;
        r.name = name;
        r.languagePairString = LanguagePairX::stringValue(course.languagePair());
        r.recordingType = RecordingType::list;
        r.userId = QStringLiteral("u1");
        // Distinct times make the newest-first order certain: the second recording is 60,000 ms
        // younger than the first.
        r.createAt = Instant::fromMillis(1'700'000'000'000 + 60'000 * std::int64_t(made++));
        const auto terms = std::vector<WordIsar>{storeTerm(course, name + QStringLiteral(" term"))};
        const auto id = run(recordingsServicePod().createAudioList(r, QStringLiteral("en"), terms));
        // Read back so that the later put updates this row, and the caller gets its id.
        r = *db().collection<Recording>().get(id);
        r.count = count;
        r.duration = durationMs;
        db().writeTxn([&] { db().collection<Recording>().put(r); });
        return r;
    }

    std::shared_ptr<FakeSoundPlayerFactory> factory = std::make_shared<FakeSoundPlayerFactory>();
    std::shared_ptr<FakeMediaControls> controls = std::make_shared<FakeMediaControls>();
    std::shared_ptr<FakePlaybackSessionSource> source = std::make_shared<FakePlaybackSessionSource>();
    ManualWaits waits;
    std::shared_ptr<AudioPlayerNotifier> player;
    int made = 0;  // recordings stored so far, each a minute after the one before
};

}  // namespace tavirol::test
