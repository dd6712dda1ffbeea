#include "features/flashcards_learning/exercises/lesson_card_voice.h"

#include "services/learning_audio/learning_audio_service.h"

#include <QCoroTask>
#include <memory>

namespace tavirol {

const Pod<LessonCardVoice> lessonCardVoicePod([] { return std::make_shared<SilentLessonCardVoice>(); });

namespace {
// Runs on by itself, holding the service until the playback has started.
QCoro::Task<void> speakHeld(std::shared_ptr<LearningAudioService> service, WordIsar term, TtsTarget target) {
    auto speaking = service->textToSpeechWordAndPlay(term, target);
    co_await std::move(speaking);
}
}  // namespace

void CourseLessonCardVoice::speak(const WordIsar& term, TtsTarget target) {
    [[maybe_unused]] QCoro::Task<void> running = speakHeld(learningAudioServicePod.get(), term, target);
}

}  // namespace tavirol
