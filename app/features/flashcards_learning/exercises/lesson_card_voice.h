#pragma once
// What the one-of-four and match-pairs cards say: one text of a term (`TtsTarget`) in the
// course voice of that text's role. `CourseLessonCardVoice` (bound by the composition root)
// plays it through the course pronunciations (`textToSpeechWordAndPlay`): the learning voice
// for the term and its example, the translation voice for the translation, the term's sense
// id only with the term. It always plays at normal speed, a tile tapped again included, and
// marks the pronunciation as just heard, so a play button tapped soon after replays it
// slowly. Failures are logged by the service; nothing reaches the card.
#include "base/di/pod.h"
#include "services/learning_audio/tts_target.h"
#include "shared/models/word_isar.h"

namespace tavirol {

class LessonCardVoice {
public:
    virtual ~LessonCardVoice() = default;
    virtual void speak(const WordIsar& term, TtsTarget target) = 0;
};

// The default: silent.
class SilentLessonCardVoice final : public LessonCardVoice {
public:
    void speak(const WordIsar&, TtsTarget) override {}
};

class CourseLessonCardVoice final : public LessonCardVoice {
public:
    void speak(const WordIsar& term, TtsTarget target) override;
};

extern const Pod<LessonCardVoice> lessonCardVoicePod;

}  // namespace tavirol
