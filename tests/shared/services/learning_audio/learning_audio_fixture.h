/*
 * Sets up a client whose outside sources are replaced, so that a test can follow one call from the
 * audio service down to the request, the stored file and the player. SetUp swaps the pods, a test
 * scripts answers on the backend and runs a service call, and requestsTo and readAll then show
 * what was sent and what was stored. The backend, config source and player factory are members, so
 * a test can still reach them after the pods have them. The base SetUp has to run first and the
 * base TearDown last.
 */
#pragma once
// The world of the spoken-term tests: the local database with a signed-in user, the
// backend's course family on a loopback fake backend, fake audio players and a manual
// clock, and the terms-audio folder inside the test's own folder.
#include "api/user_data/user_data_api.h"
#include "platform/audio_session.h"
#include "platform/host_assets.h"
#include "platform/package_info.h"
#include "platform/remote_config_source.h"
#include "shared/repository_test_base.h"
#include "services/file_system/file_system_service.h"
#include "services/firebase/remote_config.h"
#include "services/learning_audio/learning_audio_service.h"
#include "shared/services/learning_courses_service.h"
#include "shared/services/player_service/app_audio_session_coordinator.h"
#include "shared/services/player_service/player_service.h"
#include "shared/services/text_to_speech/text_to_speech.h"
#include "support/fake_audio.h"
#include "support/fake_backend.h"
#include "support/fake_client_environment.h"
#include "support/fake_package_info.h"
#include "support/fake_remote_config_source.h"

#include <QFile>

namespace tavirol::test {

// Tests append the rest of the route, as in "/r1/pronunciations"; the bare path is the one to
// which a new course is posted.
inline const std::string kCourses = "/api/v1/public/user-data/learning-courses";

// A course as the backend answers it; no voice name gives no voice.
inline Json apiCourseWithVoice(const std::string& id, const std::string& learning, const std::string& translation,
                               const std::string& learningVoice) {
    // The voice takes the course's language code, so a "de" course gets a "de-DE-Standard-A" voice
    // with language code "de". The translation voice is null whatever is passed, which is why
    // translation audio ends up in the "Unknown" folder.
    return {{"id", id},
            {"learning_language_code", learning},
            {"translation_language_code", translation},
            {"preferences_json", "{}"},
            {"learning_voice", learningVoice.empty() ? Json(nullptr)
                                                     : Json{{"name", learningVoice},
                                                            {"language_code", learning},
                                                            {"ssml_gender", "FEMALE"}}},
            {"translation_voice", nullptr},
            {"created_at", "2020-01-01T00:00:00Z"},
            {"updated_at", "2020-01-01T00:00:00Z"},
            {"deleted_at", nullptr}};
}

// The bytes travel as base64 text inside JSON: "AAA" goes out as "QUFB", and a test compares
// against the decoded bytes again.
inline ScriptedAnswer audioAnswer(const std::string& bytes) {
    return ScriptedAnswer::json({{"audio_base64", QByteArray::fromStdString(bytes).toBase64().toStdString()}});
}

class LearningAudioTest : public RepositoryTest {
protected:
    void SetUp() override {
        RepositoryTest::SetUp();
        bindFakeClientSources();
        publicApiServicePod.overrideWith(
            std::make_shared<PublicApiService>(backend.baseUrl(), HttpTimeouts{3000, 3000, 3000}));
        // The uid matches the owner that syncedCourse gives its courses, so they belong to the
        // signed-in user.
        currentUserPod().signIn(SignedInUser{.uid = QStringLiteral("u1"), .idTokens = std::make_shared<FakeIdTokenSource>()});
        remoteSource->values["slow_pronunciation_speed"] = "0.5";
        remoteConfigSourcePod.overrideWith(remoteSource);
        audioSessionPod.overrideWith(std::make_shared<FakeAudioSession>());
        soundPlayerFactoryPod.overrideWith(players);
        appAudioSessionCoordinatorPod.overrideWith(
            std::make_shared<AppAudioSessionCoordinator>(AudioSessionCoordinatorSettings{std::chrono::milliseconds(5)}));
        hostAssetsPod.overrideWith(std::make_shared<HostAssets>(path("assets")));
        audioPlayerServicePod.overrideWith(std::make_shared<PlayerService>(
            [](const QString& effect) { return QStringLiteral("sounds/") + effect + QStringLiteral(".mp3"); }));
    }

    void TearDown() override {
        // The client goes first, so that its open connections do not hold the backend's stop.
        learningAudioServicePod.overrideWith(nullptr);
        // Overriding a pod with null drops its hold on the object; the base teardown runs after
        // the client objects are released here.
        publicApiServicePod.overrideWith(nullptr);
        userDataApiPod.overrideWith(nullptr);
        learningCoursesServiceProvider.overrideWith(nullptr);
        RepositoryTest::TearDown();
    }

    // A synced course of the key with a learning voice (none when empty).
    LearningCourse syncedCourse(const QString& key, const QString& remoteId, const QString& voice = {}) {
        // The voice is not part of what storeCourse takes, so it is set afterwards and written in
        // a second transaction. The returned copy carries the same voice as the database row.
        auto c = storeCourse(key, QStringLiteral("u1"), LearningCourseSyncStatus::synced, remoteId);
        if (!voice.isEmpty()) {
            c.learningVoiceName = voice;
            c.learningVoiceLanguageCode = c.learningLanguageCode;
            c.learningVoiceSsmlGender = QStringLiteral("FEMALE");
            db().writeTxn([&] { db().collection<LearningCourse>().put(c); });
        }
        return c;
    }

    std::vector<RecordedRequest> requestsTo(const std::string& suffix) const {
        std::vector<RecordedRequest> out;
        // The length check comes first because the subtraction is unsigned: a path shorter than
        // the suffix would wrap round and make compare throw.
        for (const auto& r : backend.requests())
            if (r.path.size() >= suffix.size() && r.path.compare(r.path.size() - suffix.size(), suffix.size(), suffix) == 0)
                out.push_back(r);
        return out;
    }

    // A file that is missing or cannot be opened reads as empty, so comparing with expected
    // content also proves that the file exists.
    static QByteArray readAll(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Asks the pod at each call instead of keeping the service in a member, so the fixture holds
    // nothing that would outlive TearDown's release.
    LearningAudioService& audio() { return learningAudioServicePod(); }

    FakeBackend backend;
    std::shared_ptr<FakeRemoteConfigSource> remoteSource = std::make_shared<FakeRemoteConfigSource>();
    std::shared_ptr<FakeSoundPlayerFactory> players = std::make_shared<FakeSoundPlayerFactory>();
};

}  // namespace tavirol::test
