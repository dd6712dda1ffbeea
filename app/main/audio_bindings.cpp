/*
 * Connects the sound interfaces used by the screens to the player service, the audio session
 * coordinator and the speech services. Most adapters hold no state and look their service up on
 * each call; the term speaker keeps its last player. Work nobody waits for goes through a helper
 * that logs failures, while some session and stop calls can be awaited. Spoken words depend on the
 * profile's current course, which is read again at the moment of speaking. The function at the end
 * binds every adapter to its provider.
 */
#include "main/audio_bindings.h"

#include "core/theme/asset_paths.h"
#include "features/easter_eggs/easter_eggs_view_model.h"
#include "features/flashcards_learning/exercises/lesson_card_voice.h"
#include "features/flashcards_learning/exercises/lesson_exercise_ports.h"
#include "features/flashcards_learning/flashcards_learning_view_model.h"
#include "features/streak_freeze/streak_freeze_ports.h"
#include "features/term_addition/term_voice_input.h"
#include "features/ui_language/ui_language_offer_sheet.h"
#include "features/flashcards_learning_card/term_card_speech.h"
#include "platform/audio_session.h"
#include "platform/sound_player.h"
#include "services/learning_audio/learning_audio_service.h"
#include "services/learning_audio/tts_service.h"
#include "services/logger/logger_service.h"
#include "shared/components/term_actions.h"
#include "shared/models/language_pair.h"
#include "shared/services/player_service/app_audio_session_coordinator.h"
#include "shared/services/player_service/player_service.h"
#include "shared/services/profile_service.h"

#include <map>

namespace tavirol {

namespace {

// Created on the first call and then shared by the adapters' failure messages.
const DevLogger& audioBindingsLog() {
    static const DevLogger logger(QStringLiteral("PlayerService"));
    return logger;
}

// "pairMatched" -> "sounds/pair_matched.mp3", from the asset table.
QString effectAssetPath(const QString& effect) {
    // Built once, on the first lookup, from the full list of asset sounds. If two sounds had the
    // same member name, emplace would keep the first.
    static const std::map<QString, QString> paths = [] {
        std::map<QString, QString> out;
        for (const auto sound : allAssetSounds()) out.emplace(memberName(sound), path(sound));
        return out;
    }();
    const auto it = paths.find(effect);
    // An effect missing from the table still gets a path, derived from its name, so the caller has
    // to cope with a file that may not exist.
    return it == paths.end() ? QStringLiteral("sounds/") + camelToSneakCase(effect) + QStringLiteral(".mp3") : it->second;
}

// Starts a task without making the caller wait and turns a std::exception into a logged warning.
// The lambda captures nothing on purpose: task and label are parameters, which the coroutine frame
// keeps, whereas captures would vanish with the temporary closure at the first suspension. Only
// the pointer of the label is kept, so pass a string literal.
void runQuietly(QCoro::Task<void> task, const char* what) {
    auto running = [](QCoro::Task<void> t, const char* w) -> QCoro::Task<void> {
        try {
            co_await t;
        } catch (const std::exception& e) {
            audioBindingsLog().warning(QString::fromUtf8(w) + QStringLiteral(" failed"), LogError(e));
        }
    }(std::move(task), what);
}

class PlayerLessonEffects final : public LessonEffects {
public:
    void playPositiveSound() override { audioPlayerServicePod().playPositiveSound(); }
    void playNegativeSound() override { audioPlayerServicePod().playNegativeSound(); }
    void playPairMatchedSound() override { audioPlayerServicePod().playPairMatchedSound(); }
    void playTreatLandSound() override { audioPlayerServicePod().playTreatLandSound(); }
};

class PlayerLessonSounds final : public LessonSounds {
public:
    void beginLearningSession() override {
        // Returns without waiting for the session to open, and a failure leaves the lesson running
        // with just a warning in the log.
        runQuietly(appAudioSessionCoordinatorPod().beginLearningSession(), "Opening the learning session");
    }
    // Unlike the opening, this can be awaited, so a caller can order later steps after the close.
    // A std::exception ends here as a warning, and the awaiting caller carries on normally.
    QCoro::Task<void> endLearningSession() override {
        try {
            auto& coordinator = appAudioSessionCoordinatorPod();
            co_await coordinator.endLearningSession();
        } catch (const std::exception& e) {
            audioBindingsLog().warning(QStringLiteral("Closing the learning session failed"), LogError(e));
        }
    }
    void prepareLessonSoundEffects() override {
        runQuietly(audioPlayerServicePod().prepareLessonSoundEffects(), "Preparing the lesson's sounds");
    }
    QCoro::Task<void> stopWordPlayer() override {
        // The local pointer keeps the service alive across the suspension. Failures are not caught
        // here and reach whoever awaits the task.
        auto service = audioPlayerServicePod.get();
        auto stopping = service->stopWordPlayer();
        co_await stopping;
    }
    void playComboSound() override { audioPlayerServicePod().playComboSound(); }
};

class PlayerStreakFreezeSound final : public StreakFreezeSound {
public:
    void play() override { audioPlayerServicePod().playStreakFreezeSound(); }
};

class PlayerMascotSound final : public MascotSoundPlayer {
public:
    void playMascotSound() override { audioPlayerServicePod().playMascotSound(); }
};

class PlayerSelectSound final : public SelectSound {
public:
    void play() override { audioPlayerServicePod().playSelectSound(); }
};

// A lesson card's text in the current course's voice of its language. The last player is
// kept until the next play, so that its playback is not dropped with it.
class CourseTermSpeaker final : public TermSpeaker {
public:
    void play(const QString& text, const LocaleCode& language, bool tapped) override {
        // Blank text leaves the previous player in place, so speech already under way is not cut
        // off by an empty card.
        if (text.trimmed().isEmpty()) return;
        // Replacing the member releases this object's hold on the previous player before the new
        // one starts.
        last_ = textToSpeechPod().player(text, LocaleX::fullLanguageCode(language));
        last_->play(tapped);
    }

private:
    std::shared_ptr<TtsPlayer> last_;
};

// The key handed out here is what CourseLearningAudio later compares with the current course.
class CurrentCourseForSpeech final : public CurrentSpeakingCourse {
public:
    std::optional<SpeakingCourse> current() const override {
        const auto course = profileServicePod().currentCourse();
        if (!course) return std::nullopt;
        return SpeakingCourse{course->courseKeyValue(), course->canonicalCodes().first};
    }
};

// A word of a text in the learning voice of the current course (the course of that key).
class CourseLearningAudio final : public LearningAudio {
public:
    void textToSpeechCached(const QString& text, const SpeakingCourse& course) override {
        const auto current = profileServicePod().currentCourse();
        // SpeakingCourse carries only a key and a language code, so the full course comes from the
        // profile. If the course was switched or dropped since the caller took its value, nothing
        // is spoken, rather than the word being read in another course's voice.
        if (!current || !LearningCourse::keysEqual(current->courseKeyValue(), course.courseKey)) return;
        // Runs on by itself, holding the service.
        auto speaking = [](std::shared_ptr<LearningAudioService> service, QString said,
                           LearningCourse in) -> QCoro::Task<void> {
            // The text, course and service are parameters of the coroutine, so its frame keeps
            // them alive until playback has been awaited, even after the caller's references are
            // gone.
            auto playing = service->textToSpeechCached(said, in, CourseVoiceRole::learning);
            co_await std::move(playing);
        }(learningAudioServicePod.get(), text, *current);
    }
};

class CoordinatorAfterRecording final : public AudioSessionAfterRecording {
public:
    void forgetSessionAfterRecording() override {
        runQuietly(appAudioSessionCoordinatorPod().forgetSessionAfterRecording(), "Forgetting the audio session");
    }
};

}  // namespace

void bindAudioServices() {
    audioSessionPod.bind([] { return std::make_shared<DesktopAudioSession>(); });
    soundPlayerFactoryPod.bind([] { return std::make_shared<QtSoundPlayerFactory>(); });
    // The lookup function itself is passed, so the asset table is built when a path is first asked
    // for, not while binding.
    audioPlayerServicePod.bind([] { return std::make_shared<PlayerService>(&effectAssetPath); });
    lessonEffectsPod.bind([] { return std::make_shared<PlayerLessonEffects>(); });
    lessonSoundsPod.bind([] { return std::make_shared<PlayerLessonSounds>(); });
    streakFreezeSoundPod.bind([] { return std::make_shared<PlayerStreakFreezeSound>(); });
    mascotSoundPlayerPod.bind([] { return std::make_shared<PlayerMascotSound>(); });
    selectSoundPod.bind([] { return std::make_shared<PlayerSelectSound>(); });
    audioSessionAfterRecordingPod.bind([] { return std::make_shared<CoordinatorAfterRecording>(); });
    // CourseTermSpeaker, bound next, gets a player from this provider for each text it speaks.
    textToSpeechPod.bind([] { return std::make_shared<CourseTextToSpeech>(); });
    termSpeakerPod.bind([] { return std::make_shared<CourseTermSpeaker>(); });
    lessonCardVoicePod.bind([] { return std::make_shared<CourseLessonCardVoice>(); });
    currentSpeakingCoursePod.bind([] { return std::make_shared<CurrentCourseForSpeech>(); });
    learningAudioPod.bind([] { return std::make_shared<CourseLearningAudio>(); });
}

}  // namespace tavirol
