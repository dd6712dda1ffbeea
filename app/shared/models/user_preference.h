#pragma once
// The settings of one user: sound, sound-effect and vibration switches, the current course
// key, the last reminder prompt, the app-start count, and two embedded groups: the lesson
// settings (FlashcardLearningPreferences) and the word-list settings (WordListPreferences).
// At most one stored record per user id (the repository replaces it on save).
#include "base/time/instant.h"
#include "shared/managers/repetition_word_card_type.h"
#include "shared/models/record_id.h"
#include "shared/models/word_isar_sort_by.h"
#include "services/isar/isar_query.h"
#include "services/isar/isar_schema.h"
#include "shared/utils/json.h"

#include <QString>
#include <optional>
#include <vector>

namespace tavirol {

enum class FlashcardLearningOrder { recommended = 0, random = 1 };
enum class FlashcardLearningDeckFillingMode { spacedRepetition = 0, all = 1 };

enum class LessonCardDetail {
    picture,
    partOfSpeech,
    pronunciation,
    otherTranslations,
    definition,
    example,
    exampleTranslation,
    synonymsAntonyms,
    collocations,
    memoryBar,
    learningStats,
    soundsLike,
};

enum class WordCardDetail { picture, word, partOfSpeech, pronunciation, definition, example, memoryBar, learningStats, soundsLike };

// The side of a lesson card.
enum class CardSide { front, back };

namespace UserPreferenceEnums {
QString name(FlashcardLearningOrder v);
QString name(FlashcardLearningDeckFillingMode v);
QString name(LessonCardDetail v);
QString name(WordCardDetail v);
// "FlashcardLearningOrder.random", "LessonCardDetail.memoryBar", ...
QString toString(FlashcardLearningOrder v);
QString toString(FlashcardLearningDeckFillingMode v);
QString toString(LessonCardDetail v);
QString toString(WordCardDetail v);
// By position; a byte that names no value reads as the first value.
FlashcardLearningOrder orderFromStored(int byte);
FlashcardLearningDeckFillingMode deckFillingModeFromStored(int byte);
// By name; a name that matches no value reads as picture.
LessonCardDetail lessonCardDetailFromName(const QString& name);
WordCardDetail wordCardDetailFromName(const QString& name);
// The details that can appear on the front of a lesson card.
bool isFrontDetail(LessonCardDetail d);
}  // namespace UserPreferenceEnums

struct FlashcardLearningPreferences {
    bool cardTypeLearningText = true;          // originFirst
    bool cardTypeMatchPairs = true;            // matchPairs
    bool cardTypeOneOfFourTerm = true;         // oneOfFourTerm
    bool cardTypeOneOfFourTranslation = true;  // oneOfFourTranslation
    bool cardTypeSoundOnly = true;             // soundOnly
    bool cardTypeTranslationText = true;       // translationFirst
    bool cardTypeTypingMode = true;            // typingMode
    FlashcardLearningDeckFillingMode deckFillingMode = FlashcardLearningDeckFillingMode::spacedRepetition;
    bool isUnlimitedSession = true;
    FlashcardLearningOrder order = FlashcardLearningOrder::recommended;
    bool playTranslation = false;
    std::int64_t sessionWordsLimit = 25;
    bool showExample = true;
    bool showPartOfSpeech = true;
    bool showTranscription = true;
    std::vector<LessonCardDetail> toggledBackDetails;
    std::vector<LessonCardDetail> toggledFrontDetails;

    // Derived; stored on every save, never read back.
    bool isAllCardTypesDisabled() const;
    bool isAllSwipeableCardTypesDisabled() const;
    bool isSpacedRepetitionEnabled() const { return deckFillingMode == FlashcardLearningDeckFillingMode::spacedRepetition; }

    struct Changes {
        std::optional<bool> cardTypeLearningText{}, cardTypeMatchPairs{}, cardTypeOneOfFourTerm{},
            cardTypeOneOfFourTranslation{}, cardTypeSoundOnly{}, cardTypeTranslationText{}, cardTypeTypingMode{};
        std::optional<FlashcardLearningDeckFillingMode> deckFillingMode{};
        std::optional<bool> isUnlimitedSession{};
        std::optional<FlashcardLearningOrder> order{};
        std::optional<bool> playTranslation{};
        std::optional<std::int64_t> sessionWordsLimit{};
        std::optional<bool> showExample{}, showPartOfSpeech{}, showTranscription{};
        std::optional<std::vector<LessonCardDetail>> toggledBackDetails{}, toggledFrontDetails{};
    };
    FlashcardLearningPreferences copyWith(const Changes& c) const;

    bool isCardTypeEnabled(RepetitionWordCardType type) const;
    // Whether lesson cards show the detail on that side.
    bool shows(LessonCardDetail detail, CardSide side) const;
    // The preferences after the user set the detail shown or hidden on one side; the
    // other side keeps what it shows. Unchanged for a non-front detail on the front.
    FlashcardLearningPreferences withCardDetail(LessonCardDetail detail, CardSide side, bool visible) const;
    // Flips one card type; unchanged when that would leave no card type on.
    FlashcardLearningPreferences copyWithToggleCardType(RepetitionWordCardType type) const;
    FlashcardLearningPreferences copyWithToggleLearningOrder() const;
    FlashcardLearningPreferences copyWithToggleSpacedRepetition() const;
    // Keeps at least one usable card type: typing alone is not enough for a language
    // written in a script of its own, and no card type at all gets term-first cards back.
    FlashcardLearningPreferences normalizeForLearningLanguage(bool isScriptBased) const;

    bool operator==(const FlashcardLearningPreferences&) const = default;
};

struct WordListPreferences {
    bool compactView = false;
    WordIsarSortBy preferredSort = WordIsarSortBy::createDateDesc;
    bool showTranslations = true;
    std::vector<WordCardDetail> toggledCardDetails;

    struct Changes {
        std::optional<bool> compactView{};
        std::optional<WordIsarSortBy> preferredSort{};
        std::optional<bool> showTranslations{};
        std::optional<std::vector<WordCardDetail>> toggledCardDetails{};
    };
    WordListPreferences copyWith(const Changes& c) const;

    bool operator==(const WordListPreferences&) const = default;
};

namespace WordListPreferencesX {
bool shows(const WordListPreferences& p, WordCardDetail detail);
// Unchanged when hiding translations while the word itself is hidden.
WordListPreferences withTranslation(const WordListPreferences& p, bool shown);
// Unchanged when hiding the word while translations are off.
WordListPreferences withDetail(const WordListPreferences& p, WordCardDetail detail, bool shown);
}  // namespace WordListPreferencesX

struct UserPreference {
    std::int64_t id = kUnsavedRecordId;
    std::int64_t appOpenCount = 0;
    std::optional<QString> currentLanguagePairString;  // earlier form of the current pair
    std::optional<QString> currentLearningCourseKey;
    std::optional<bool> enableSoundEffects;  // none: follows enableSounds
    bool enableSounds = true;
    bool enableVibration = true;
    FlashcardLearningPreferences flashcardLearningPreferences;
    std::optional<Instant> lastTimeAskedForReminders;
    std::optional<QString> uid;  // stored as "userId"
    WordListPreferences wordListPreferences;

    UserPreference() = default;
    explicit UserPreference(std::optional<QString> userId) : uid(std::move(userId)) {}

    // A value that is not given (or given as none) keeps the current one: copyWith
    // cannot clear a field. The copy keeps uid and currentLanguagePairString and carries
    // the id of a new record.
    struct Changes {
        std::optional<std::int64_t> appOpenCount{};
        std::optional<QString> currentLearningCourseKey{};
        std::optional<bool> enableSoundEffects{};
        std::optional<bool> enableSounds{};
        std::optional<bool> enableVibration{};
        std::optional<FlashcardLearningPreferences> flashcardLearningPreferences{};
        std::optional<Instant> lastTimeAskedForReminders{};
        std::optional<WordListPreferences> wordListPreferences{};
    };
    UserPreference copyWith(const Changes& c) const;

    // enableSoundEffects when set, else enableSounds.
    bool effectiveSoundEffects() const { return enableSoundEffects.value_or(enableSounds); }

    static const isar::CollectionSchema<UserPreference>& isarSchema();

    bool operator==(const UserPreference&) const = default;
};

// Query conditions of the collection.
namespace UserPreferenceQuery {
// The stored "userId" equals the value exactly.
isar::Condition userIdEqualTo(const QString& userId);
}  // namespace UserPreferenceQuery

namespace UserPreferenceX {
bool isSpacedRepetitionEnabled(const UserPreference& p);
// Asked before, and more than four days ago.
bool isTimeToAskForReminders(const UserPreference& p);
}  // namespace UserPreferenceX

// Stored forms of the embedded groups (JSON objects with the stored property names).
void to_json(Json& j, const FlashcardLearningPreferences& p);
void from_json(const Json& j, FlashcardLearningPreferences& p);
void to_json(Json& j, const WordListPreferences& p);
void from_json(const Json& j, WordListPreferences& p);

}  // namespace tavirol
