#include "dictionary_pick_terms_sounds.h"

#include "shared/services/player_service/player_service.h"
#include "shared/services/text_to_speech/text_to_speech.h"

#include <memory>

namespace tavirol {

namespace {
// The player of the last spoken word is kept until the next one, so that its playback is
// not dropped with it.
class AppPickTermsSounds final : public PickTermsSounds {
public:
    void playSelectSound() override {
        if (audioPlayerServicePod.isBound()) audioPlayerServicePod().playSelectSound();
    }
    void speak(const QString& text, const QString& locale) override {
        if (text.trimmed().isEmpty() || !textToSpeechPod.isBound()) return;
        last_ = textToSpeechPod().player(text, locale);
        last_->play(true);
    }
    void playWordAddedSound() override {
        if (textToSpeechPod.isBound()) textToSpeechPod().playWordAddedSound();
    }

private:
    std::shared_ptr<TtsPlayer> last_;
};
}  // namespace

const Pod<PickTermsSounds> pickTermsSoundsPod(
    []() -> std::shared_ptr<PickTermsSounds> { return std::make_shared<AppPickTermsSounds>(); });

}  // namespace tavirol
