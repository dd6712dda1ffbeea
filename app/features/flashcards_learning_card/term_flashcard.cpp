/*
 * Holds the card's rules as functions without state: the result depends on the arguments alone. A
 * repetition card type passes through typeOf to a card type, and faceFor turns that and the side
 * into a face. showsDetail then asks two filters, the face's own and the preferences'. The name
 * functions at the end translate between these enums and the strings used outside.
 */
#include "features/flashcards_learning_card/term_flashcard.h"

#include <array>

namespace tavirol::TermFlashcardRules {

TermFlashcardType typeOf(RepetitionWordCardType cardType) {
    switch (cardType) {
        case RepetitionWordCardType::originFirst: return TermFlashcardType::termFirst;
        case RepetitionWordCardType::translationFirst: return TermFlashcardType::translationFirst;
        case RepetitionWordCardType::soundOnly: return TermFlashcardType::soundOnly;
        default: return TermFlashcardType::empty;
    }
}

TermFlashcardFace faceFor(bool front, TermFlashcardType type) {
    if (!front) return TermFlashcardFace::back;
    switch (type) {
        case TermFlashcardType::termFirst: return TermFlashcardFace::wordFront;
        case TermFlashcardType::translationFirst: return TermFlashcardFace::translationFront;
        case TermFlashcardType::soundOnly: return TermFlashcardFace::soundFront;
        case TermFlashcardType::empty: break;
    }
    // Reached by the empty type, whose front looks like the back.
    return TermFlashcardFace::back;
}

namespace {
// The face's own limit, which preferences can narrow but not widen: a soundFront with the picture
// switched on still shows at most the memory bar, as the word would give the answer away.
bool faceAllows(TermFlashcardFace face, LessonCardDetail d) {
    using D = LessonCardDetail;
    switch (face) {
        case TermFlashcardFace::wordFront: return d != D::picture;
        case TermFlashcardFace::translationFront: return d != D::pronunciation && d != D::soundsLike;
        case TermFlashcardFace::soundFront: return d == D::memoryBar;
        case TermFlashcardFace::back: return true;
        case TermFlashcardFace::addedWord:
            return d == D::picture || d == D::partOfSpeech || d == D::pronunciation || d == D::example;
    }
    return false;
}
// Preferences are kept per side, not per face, so addedWord follows the back's settings and the
// three fronts share the front's.
CardSide sideOf(TermFlashcardFace face) {
    return face == TermFlashcardFace::back || face == TermFlashcardFace::addedWord ? CardSide::back : CardSide::front;
}
}  // namespace

bool showsDetail(const FlashcardLearningPreferences& prefs, TermFlashcardFace face, LessonCardDetail detail) {
    return faceAllows(face, detail) && prefs.shows(detail, sideOf(face));
}

// With the line "dog", the list " Dog", "", "hound ", "pup", "cur", "mutt" gives "hound", "pup",
// "cur". Blanks and the line itself do not count towards the three; repeats of another translation
// do.
QStringList otherTranslations(const QStringList& allTranslations, const QString& translationLine) {
    const QString line = translationLine.trimmed().toLower();
    QStringList out;
    for (const QString& t : allTranslations) {
        const QString trimmed = t.trimmed();
        if (trimmed.isEmpty() || trimmed.toLower() == line) continue;
        out << trimmed;
        if (out.size() == 3) break;
    }
    return out;
}

bool speaksSide(TermFlashcardType type, bool front, bool playTranslation, bool enableSounds) {
    // Here enableSounds is not consulted: with playTranslation on and sounds off this front
    // speaks, yet its back stays silent.
    if (type == TermFlashcardType::translationFirst && front) return playTranslation;
    return enableSounds;
}

namespace {
// The one table for both directions of naming, so a new face needs its row here or faceName
// returns an empty string for it.
constexpr std::array<std::pair<TermFlashcardFace, const char*>, 5> kFaces{{
    {TermFlashcardFace::wordFront, "wordFront"},
    {TermFlashcardFace::translationFront, "translationFront"},
    {TermFlashcardFace::soundFront, "soundFront"},
    {TermFlashcardFace::back, "back"},
    {TermFlashcardFace::addedWord, "addedWord"},
}};
}  // namespace

QString faceName(TermFlashcardFace face) {
    for (const auto& [f, n] : kFaces) {
        if (f == face) return QLatin1String(n);
    }
    return {};
}

std::optional<TermFlashcardFace> faceFromName(const QString& name) {
    for (const auto& [f, n] : kFaces) {
        if (name == QLatin1String(n)) return f;
    }
    return std::nullopt;
}

std::optional<LessonCardDetail> detailFromName(const QString& name) {
    // Relies on the details being numbered from 0 without gaps up to soundsLike; one numbered
    // above it would not be found.
    for (int i = 0; i <= static_cast<int>(LessonCardDetail::soundsLike); ++i) {
        const auto d = static_cast<LessonCardDetail>(i);
        if (UserPreferenceEnums::name(d) == name) return d;
    }
    return std::nullopt;
}

}  // namespace tavirol::TermFlashcardRules
