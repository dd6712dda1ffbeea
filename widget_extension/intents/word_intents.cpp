/*
 * Previous and next step the store by -1 or +1, and speaking only forwards its sound name and
 * callback to the speaker.
 */
#include "word_intents.h"

#include "intents/word_speaker.h"
#include "store/word_store.h"

namespace tavirol::widget {

void PreviousWordIntent::perform(WordStore& store) const { store.step(-1); }

void NextWordIntent::perform(WordStore& store) const { store.step(1); }

void SpeakWordIntent::perform(WordSpeaker& speaker, std::function<void()> done) const {
    speaker.play(sound, std::move(done));
}

}  // namespace tavirol::widget
