#pragma once
// TtsService: the pronunciation player of one text in one voice role of a course, as the
// term views' speak buttons and the lesson cards use it. A play fetches the course voice's
// pronunciation into the cache when it is missing and plays it on the word player; a tapped
// replay of the same file soon after a normal one plays at the remote slow speed (SpeechPace).
// States: loading, then playing or playingSlowly, then idle; any failure ends in error and
// is logged on the root logger, never passed on.
//
// Disposing the player (or dropping its last holder) closes its state stream: a play still
// running writes its file but does not play it, and publishes nothing more.
//
// CourseTextToSpeech serves textToSpeechPod: one TtsService per (text, locale) for the
// current course, the role chosen from the locale; a change of the current course moves every
// player it made that is still held to the new course (and the role its locale has there).
#include "api/user_data/user_data_models.h"
#include "shared/models/learning_course.h"
#include "shared/services/text_to_speech/text_to_speech.h"

#include <QCoroTask>
#include <QMetaObject>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tavirol {

class TtsService final : public TtsPlayer {
    Q_OBJECT
public:
    // The sense id of a text (the dictionary sense of a saved term), or none.
    using SenseIdLookup = std::function<QCoro::Task<std::optional<std::int64_t>>(QString text)>;

    TtsService(QString text, QString locale, LearningCourse course, CourseVoiceRole role, SenseIdLookup lookup);
    ~TtsService() override;

    const LearningCourse& course() const;
    CourseVoiceRole role() const;

    void play(bool tapped) override;
    // The same, completing when the play ended (tests and callers that wait).
    QCoro::Task<void> playAndWait(bool tapped);
    // Closes the state stream; a running play keeps fetching but neither plays nor publishes.
    void dispose();
    // Speaks for another course from now on, as a new player would: a play still running for
    // the former course neither plays nor publishes.
    void retarget(LearningCourse course, CourseVoiceRole role, SenseIdLookup lookup);
    bool isClosed() const;

    // The remote slow speed; 0.5 when the configuration cannot be read.
    static double remoteSlowSpeed();

    struct Shared;

private:
    void publish(TtsPlaybackState s) { emitState(s); }
    std::shared_ptr<Shared> shared_;
};

// The voice role that speaks a locale in a course: translation for the translation
// language's locale, or for another locale of its language that is not of the learning
// language; learning otherwise.
CourseVoiceRole roleForLocale(const LearningCourse& course, const QString& locale);

// The sense id of a saved term of the course with this text, from the local terms.
TtsService::SenseIdLookup courseSenseIdLookup(const LearningCourse& course);

// A player for a given course (not the current one), the role from `lang`.
std::shared_ptr<TtsService> courseTextToSpeech(const LearningCourse& course, const QString& lang, const QString& text);

class CourseTextToSpeech final : public TextToSpeech {
public:
    CourseTextToSpeech();
    ~CourseTextToSpeech() override;
    double remoteSlowSpeed() const override { return TtsService::remoteSlowSpeed(); }
    void playWordAddedSound() override;

protected:
    std::shared_ptr<TtsPlayer> create(const QString& text, const QString& locale) override;

private:
    void followCourse();

    QMetaObject::Connection courseWatch_;
    std::vector<std::weak_ptr<TtsService>> made_;
};

}  // namespace tavirol
