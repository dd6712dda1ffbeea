/*
 * Plays one text in a course's voice and reports each stage as a playback state. A play looks up
 * the sense id where the reading depends on it, finds or fetches the file, settles the speed, then
 * plays and ends in idle or error. Player and running play share one Shared object, so the play
 * can outlive the player and fall silent once that object is closed. CourseTextToSpeech hands out
 * players and, when the current course changes, points the living ones at the new course.
 */
#include "services/learning_audio/tts_service.h"

#include "base/time/clock.h"
#include "services/firebase/remote_config.h"
#include "services/learning_audio/learning_audio_service.h"
#include "services/logger/logger_service.h"
#include "shared/models/language_pair.h"
#include "shared/repositories/words_repository.h"
#include "shared/services/player_service/player_service.h"
#include "shared/services/profile_service.h"

#include <QPointer>

namespace tavirol {

// Apart from `closed`, the fields stay fixed once a play may be using them, because ttsPlay reads
// them again after each suspension. A new target therefore gets a new Shared. The QPointer turns
// null when the player is destroyed.
struct TtsService::Shared {
    QPointer<TtsService> owner;
    bool closed = false;
    QString text;
    LearningCourse course;
    CourseVoiceRole role = CourseVoiceRole::learning;
    SenseIdLookup lookup;

    void publish(TtsPlaybackState s) const;
};

namespace {

// A failed lookup is only logged: the text is then spoken without a sense id rather than not at
// all.
QCoro::Task<std::optional<std::int64_t>> ttsSenseId(std::shared_ptr<TtsService::Shared> shared) {
    if (!LearningAudioService::readsByMeaning(shared->course, shared->role) || !shared->lookup) co_return std::nullopt;
    try {
        auto looking = shared->lookup(shared->text);
        co_return co_await std::move(looking);
    } catch (const std::exception& e) {
        DevLogger::root().warning(QStringLiteral("No meaning for the pronunciation of ") + shared->text, LogError(e));
    }
    co_return std::nullopt;
}

QCoro::Task<void> ttsPlay(std::shared_ptr<TtsService::Shared> shared, bool tapped) {
    if (shared->text.isEmpty()) co_return;
    shared->publish(TtsPlaybackState::loading);
    try {
        auto audio = learningAudioServicePod.get();
        auto looking = ttsSenseId(shared);
        const std::optional<std::int64_t> senseId = co_await std::move(looking);
        auto folderOf = audio->getVoiceDirectory(shared->course, shared->role);
        const QString folder = co_await std::move(folderOf);
        const QString file =
            folder + QLatin1Char('/') + LearningAudioService::pronunciationFileName(shared->text, shared->role, senseId);
        if (!LearningAudioService::hasAudio(file)) {
            auto speaking = audio->textToSpeech(shared->text, shared->course, shared->role, std::nullopt, senseId);
            const CourseAudioResponse spoken = co_await std::move(speaking);
            writeAudioFile(file, spoken.audioContentAsBytes());
        }
        const double speed = speechPacePod().speedFor(file, tapped, TtsService::remoteSlowSpeed(), clockPod().now());
        shared->publish(speed < 1.0 ? TtsPlaybackState::playingSlowly : TtsPlaybackState::playing);
        // The player may have been disposed of or retargeted during the waits above. The sound is
        // then not started, but a fetched file is already on disk for the next play.
        if (shared->closed) co_return;
        auto player = audioPlayerServicePod.get();
        auto stopping = player->stopWordPlayer();
        co_await std::move(stopping);
        // Holds the state weakly, so a callback kept by the audio player does not keep it alive.
        // It publishes only when the applied speed differs from the announced one: after 0.5 was
        // announced, an applied 1.0 switches playingSlowly to playing.
        std::function<void(double)> onSpeed = [weak = std::weak_ptr(shared), speed](double applied) {
            const auto s = weak.lock();
            if (s && applied != speed)
                s->publish(applied < 1.0 ? TtsPlaybackState::playingSlowly : TtsPlaybackState::playing);
        };
        auto playing = player->playFileWithWordPlayerAndWait(file, onSpeed, speed);
        co_await std::move(playing);
        shared->publish(TtsPlaybackState::idle);
    } catch (const std::exception& e) {
        shared->publish(TtsPlaybackState::error);
        DevLogger::root().error(QStringLiteral("Error generating pronunciation for ") + shared->text, LogError(e));
    }
}

}  // namespace

void TtsService::Shared::publish(TtsPlaybackState s) const {
    if (closed || !owner) return;
    owner->publish(s);
}

TtsService::TtsService(QString text, QString locale, LearningCourse course, CourseVoiceRole role, SenseIdLookup lookup)
    : TtsPlayer(text, std::move(locale)), shared_(std::make_shared<Shared>()) {
    shared_->owner = this;
    shared_->text = std::move(text);
    shared_->course = std::move(course);
    shared_->role = role;
    shared_->lookup = std::move(lookup);
}

// Closing here keeps a play that is still running from publishing into a player under destruction.
// It does not stop sound that has already started.
TtsService::~TtsService() { dispose(); }

const LearningCourse& TtsService::course() const { return shared_->course; }
CourseVoiceRole TtsService::role() const { return shared_->role; }
void TtsService::dispose() { shared_->closed = true; }

void TtsService::retarget(LearningCourse course, CourseVoiceRole role, SenseIdLookup lookup) {
    auto next = std::make_shared<Shared>();
    next->owner = this;
    // Copied before the old state is closed below, so a disposed player stays disposed and an open
    // one stays open. A play still running keeps the old state and can no longer publish.
    next->closed = shared_->closed;
    next->text = shared_->text;
    next->course = std::move(course);
    next->role = role;
    next->lookup = std::move(lookup);
    shared_->closed = true;
    shared_ = std::move(next);
}
bool TtsService::isClosed() const { return shared_->closed; }

void TtsService::play(bool tapped) {
    // Runs on by itself; the task holds the shared state, not the player.
    auto running = ttsPlay(shared_, tapped);
}

QCoro::Task<void> TtsService::playAndWait(bool tapped) {
    auto running = ttsPlay(shared_, tapped);
    co_await std::move(running);
}

// Catches everything, so an unreadable remote value costs only the configured speed and not the
// playback.
double TtsService::remoteSlowSpeed() {
    try {
        return remoteConfigPod().getSlowPronunciationSpeed();
    } catch (...) {
        return 0.5;
    }
}

// The learning voice is the default. Translation wins on a full locale match, or when only its
// language matches: learning de with translation fr, asked for fr-CA, gives translation, while it
// gives learning. When both sides share a language, the country decides.
CourseVoiceRole roleForLocale(const LearningCourse& course, const QString& locale) {
    const auto [learningCode, translationCode] = course.canonicalCodes();
    const LocaleCode learning = LanguagePair::localeFromCode(learningCode);
    const LocaleCode translation = LanguagePair::localeFromCode(translationCode);
    const LocaleCode asked = LanguagePair::localeFromCode(locale);
    const auto sameLanguage = [](const LocaleCode& a, const LocaleCode& b) {
        return LocaleCode::canonicalLanguage(a.languageCode).compare(LocaleCode::canonicalLanguage(b.languageCode),
                                                                     Qt::CaseInsensitive) == 0;
    };
    const auto sameLocale = [&](const LocaleCode& a, const LocaleCode& b) {
        return sameLanguage(a, b) && LocaleCode::canonicalCountry(a.countryCode)
                                             .compare(LocaleCode::canonicalCountry(b.countryCode), Qt::CaseInsensitive) == 0;
    };
    if (sameLocale(asked, translation)) return CourseVoiceRole::translation;
    if (!sameLanguage(asked, learning) && sameLanguage(asked, translation)) return CourseVoiceRole::translation;
    return CourseVoiceRole::learning;
}

TtsService::SenseIdLookup courseSenseIdLookup(const LearningCourse& course) {
    // A coroutine lambda reads its captures from the closure object, not from its own frame, so
    // the closure must live until the task ends. Here Shared stores it and ttsSenseId holds Shared
    // throughout.
    return [courseId = course.id](QString text) -> QCoro::Task<std::optional<std::int64_t>> {
        const WordsRepository words;
        auto finding = words.remoteSenseIdForText(courseId, text);
        co_return co_await std::move(finding);
    };
}

std::shared_ptr<TtsService> courseTextToSpeech(const LearningCourse& course, const QString& lang, const QString& text) {
    return std::make_shared<TtsService>(text, lang, course, roleForLocale(course, lang), courseSenseIdLookup(course));
}

CourseTextToSpeech::CourseTextToSpeech() {
    // A change of the current course reaches the players already held, not only new ones.
    try {
        auto current = currentLearningCourseProvider.get();
        // The lambda holds a bare `this`, while the connection lives as long as the provider's
        // object, so the destructor has to disconnect it.
        courseWatch_ = QObject::connect(current.get(), &CurrentLearningCourse::changed, current.get(),
                                        [this] { followCourse(); });
    } catch (const std::exception& e) {
        DevLogger::root().warning(QStringLiteral("The pronunciations do not follow the current course"), LogError(e));
    }
}

CourseTextToSpeech::~CourseTextToSpeech() { QObject::disconnect(courseWatch_); }

void CourseTextToSpeech::playWordAddedSound() { audioPlayerServicePod().playWordAddedSound(); }

std::shared_ptr<TtsPlayer> CourseTextToSpeech::create(const QString& text, const QString& locale) {
    auto made = courseTextToSpeech(currentLearningCourseProvider().value(), locale, text);
    // The list holds weak references, leaving ownership with the callers; clearing expired ones on
    // each call keeps it from growing without end.
    std::erase_if(made_, [](const std::weak_ptr<TtsService>& p) { return p.expired(); });
    made_.push_back(made);
    return made;
}

void CourseTextToSpeech::followCourse() {
    const LearningCourse course = currentLearningCourseProvider().value();
    std::erase_if(made_, [](const std::weak_ptr<TtsService>& p) { return p.expired(); });
    for (const auto& weak : made_) {
        const auto player = weak.lock();
        if (!player) continue;
        // The role is worked out anew from the player's own locale, since the same language may be
        // on the other side of the new course.
        player->retarget(course, roleForLocale(course, player->locale()), courseSenseIdLookup(course));
    }
}

}  // namespace tavirol
