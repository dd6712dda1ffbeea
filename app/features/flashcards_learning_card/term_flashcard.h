#pragma once
// The term card's decisions: which face each side shows for a card type, which details a
// face shows under the lesson preferences, the other translations line, and when a side is
// spoken by itself (taps always speak).
#include "shared/managers/repetition_word_card_type.h"
#include "shared/models/user_preference.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace tavirol {

enum class TermFlashcardType { termFirst, translationFirst, soundOnly, empty };
enum class TermFlashcardFace { wordFront, translationFront, soundFront, back, addedWord };

namespace TermFlashcardRules {

TermFlashcardType typeOf(RepetitionWordCardType cardType);
// The face of a side: the front by type (an empty card shows the plain back face), the back
// always the all-information face.
TermFlashcardFace faceFor(bool front, TermFlashcardType type);
// Whether the detail shows on the face: the face narrows the details, then the preferences
// decide for the side the face stands for.
bool showsDetail(const FlashcardLearningPreferences& prefs, TermFlashcardFace face, LessonCardDetail detail);
// The information's translations without the card's translation line (compared trimmed and
// ignoring case), trimmed, blanks dropped, at most three.
QStringList otherTranslations(const QStringList& allTranslations, const QString& translationLine);
// Whether a side speaks by itself (on coming on top, after a turn): a translation-first front
// only with playTranslation, every other side only with sounds on.
bool speaksSide(TermFlashcardType type, bool front, bool playTranslation, bool enableSounds);

QString faceName(TermFlashcardFace face);
std::optional<TermFlashcardFace> faceFromName(const QString& name);
std::optional<LessonCardDetail> detailFromName(const QString& name);

}  // namespace TermFlashcardRules

}  // namespace tavirol
