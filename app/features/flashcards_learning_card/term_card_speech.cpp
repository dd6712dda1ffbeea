/*
 * Picks the text a lesson card speaks and passes it to the speaker in termSpeakerPod. Both
 * speaking paths read the lesson engine at the moment of the call, so nothing about the card is
 * kept here. A side speaks after TermFlashcardRules::speaksSide agrees, while a tap goes straight
 * to the top card's word. QML passes faces, details and card types as names, which are turned into
 * enums before a rule is asked.
 */
#include "features/flashcards_learning_card/term_card_speech.h"

#include "features/flashcards_learning_card/term_flashcard.h"
#include "shared/components/lesson_engine.h"
#include "shared/extensions/device_size.h"
#include "shared/helpers/guarded.h"
#include "shared/models/word_isar.h"
#include "shared/services/user_preference_service.h"

namespace tavirol {

namespace {
// Does nothing on play, so callers can use the pod without first asking whether a voice exists.
class SilentSpeaker final : public TermSpeaker {
public:
    void play(const QString&, const LocaleCode&, bool) override {}
};

const DevLogger& termCardSpeechLog() {
    static const DevLogger log(QStringLiteral("term_card_speech"));
    return log;
}

// An unknown name becomes empty, which speaksSide still lets speak when sounds are on.
TermFlashcardType typeFromName(const QString& name) {
    if (name == QLatin1String("termFirst")) return TermFlashcardType::termFirst;
    if (name == QLatin1String("translationFirst")) return TermFlashcardType::translationFirst;
    if (name == QLatin1String("soundOnly")) return TermFlashcardType::soundOnly;
    return TermFlashcardType::empty;
}
}  // namespace

const Pod<TermSpeaker> termSpeakerPod([] { return std::make_shared<SilentSpeaker>(); });

TermCardSpeech::TermCardSpeech(QObject* parent) : QObject(parent) {
    connect(&userPreferencesPod(), &UserPreferenceService::changed, this, [this] {
        // Raised before the signal, so a binding that reads the revision sees a new number and
        // calls showsDetail again; an invokable has no notify signal of its own.
        ++revision_;
        emit preferencesChanged();
    });
}

// A card that cannot be spoken stays silent.
void TermCardSpeech::speakSide(const QString& termType, bool front) {
    guarded(termCardSpeechLog(), QStringLiteral("Speaking the card's side"), [&] {
        const UserPreference& prefs = userPreferencesPod().state();
        if (!TermFlashcardRules::speaksSide(typeFromName(termType), front,
                                            prefs.flashcardLearningPreferences.playTranslation, prefs.enableSounds))
            return;
        const auto said = lessonEnginePod().getTextAndLanguageToPlay(front);
        if (!said) return;
        termSpeakerPod().play(said->first, said->second, false);
    });
}

void TermCardSpeech::speakTap(const QString& target) {
    guarded(termCardSpeechLog(), QStringLiteral("Speaking the tapped text"), [&] {
        const auto& cards = lessonEnginePod().cards();
        // The top card is the last in the list; the empty test must come first because back()
        // needs an element.
        if (cards.empty() || !cards.back()->word()) return;
        const WordIsar& w = *cards.back()->word();
        // Any target other than "translation" or "example" speaks the term itself.
        const WordIsarText which = target == QLatin1String("translation") ? WordIsarText::translation
                                   : target == QLatin1String("example")   ? WordIsarText::example
                                                                          : WordIsarText::origin;
        const auto [text, language] = WordIsarX::getTextAndLanguage(w, which);
        if (text.trimmed().isEmpty()) return;
        termSpeakerPod().play(text, language, true);
    });
}

bool TermCardSpeech::compactScreen() const {
    return guarded(termCardSpeechLog(), QStringLiteral("Reading the screen size"),
                   [] { return deviceSizePod().isCompactDevice(); }, false);
}

bool TermCardSpeech::showsDetail(const QString& face, const QString& detail) const {
    const auto f = TermFlashcardRules::faceFromName(face);
    const auto d = TermFlashcardRules::detailFromName(detail);
    // An unknown face or detail name hides the detail.
    if (!f || !d) return false;
    return TermFlashcardRules::showsDetail(userPreferencesPod().state().flashcardLearningPreferences, *f, *d);
}

}  // namespace tavirol
