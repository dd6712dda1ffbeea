// Copy rules and helpers of the user preference record and its embedded groups.
#include "base/time/clock.h"
#include "shared/models/user_preference.h"

#include <gtest/gtest.h>

namespace tavirol {
namespace {

using D = LessonCardDetail;
using W = WordCardDetail;

// While enableSoundEffects holds no value, the effective setting follows enableSounds. A copy that
// changes enableSounds first fixes the effects at what they had been following, so muting sounds
// does not silently take the effects with it. This pinning is what the cases below trace from
// several starting points.
TEST(UserPreference, CopyWithCannotClearAndFollowsTheSoundsRule) {
    UserPreference p(QStringLiteral("u1"));
    p.id = 7;
    p.currentLanguagePairString = QStringLiteral("en_es");
    p.currentLearningCourseKey = QStringLiteral("de_en-US");
    EXPECT_TRUE(p.effectiveSoundEffects());

    // The copy does not keep id 7: it gets kUnsavedRecordId, while uid and the language pair carry
    // over.
    const UserPreference quiet = p.copyWith({.enableSounds = false});
    EXPECT_EQ(quiet.id, kUnsavedRecordId);
    EXPECT_EQ(quiet.uid, QStringLiteral("u1"));
    EXPECT_EQ(quiet.currentLanguagePairString, QStringLiteral("en_es"));
    EXPECT_FALSE(quiet.enableSounds);
    EXPECT_EQ(quiet.enableSoundEffects, true);  // keeps what it followed, now on its own

    UserPreference off = p;
    off.enableSoundEffects = false;
    // An effects value that was already set stays as it is when enableSounds is passed, and a
    // value passed in the same call is taken as given, not replaced by the pinned one.
    EXPECT_EQ(off.copyWith({.enableSounds = true}).enableSoundEffects, false);
    EXPECT_EQ(p.copyWith({.enableSoundEffects = false, .enableSounds = true}).enableSoundEffects, false);
    // Without enableSounds among the arguments nothing is pinned, so the effects go on following
    // the sounds.
    EXPECT_FALSE(p.copyWith({.appOpenCount = 3}).enableSoundEffects.has_value());

    // a none value keeps the current one
    const UserPreference kept = p.copyWith({.currentLearningCourseKey = std::nullopt});
    EXPECT_EQ(kept.currentLearningCourseKey, QStringLiteral("de_en-US"));
}

TEST(UserPreference, TimeToAskForReminders) {
    // The helper gets no time argument, so the clock is overridden to make "now" fixed. Starting
    // at day 100 leaves room to go back a few days without passing the epoch.
    auto clock = std::make_shared<ManualClock>(Instant::fromMicros(0).addDays(100));
    clockPod.overrideWith(clock);
    UserPreference p;
    // A user with no recorded asking time is not due. With one recorded, three days is too short a
    // wait, and four days plus one second is enough.
    EXPECT_FALSE(UserPreferenceX::isTimeToAskForReminders(p));
    p.lastTimeAskedForReminders = clock->now().addDays(-3);
    EXPECT_FALSE(UserPreferenceX::isTimeToAskForReminders(p));
    p.lastTimeAskedForReminders = clock->now().addDays(-4).addSeconds(-1);
    EXPECT_TRUE(UserPreferenceX::isTimeToAskForReminders(p));

}

TEST(FlashcardLearningPreferences, CardDetailsOnEachSide) {
    const FlashcardLearningPreferences def;
    const std::vector<D> all = {D::picture, D::partOfSpeech, D::pronunciation, D::otherTranslations, D::definition,
                                D::example, D::exampleTranslation, D::synonymsAntonyms, D::collocations,
                                D::memoryBar, D::learningStats, D::soundsLike};
    std::vector<D> front, back;
    // Both lists fill in the order of all, so the expected vectors below must use that order too.
    // A detail absent from all is not checked.
    for (D d : all) {
        if (def.shows(d, CardSide::front)) front.push_back(d);
        if (def.shows(d, CardSide::back)) back.push_back(d);
    }
    EXPECT_EQ(front, (std::vector{D::picture, D::partOfSpeech, D::pronunciation}));
    EXPECT_EQ(back, (std::vector{D::picture, D::partOfSpeech, D::pronunciation, D::example}));

    // The example is on by default on the back only, so hiding it there is expressed by its own
    // flag and needs no entry in the toggled lists.
    const auto noExample = def.withCardDetail(D::example, CardSide::back, false);
    EXPECT_FALSE(noExample.showExample);
    EXPECT_FALSE(noExample.shows(D::example, CardSide::back));
    EXPECT_TRUE(noExample.toggledBackDetails.empty() && noExample.toggledFrontDetails.empty());

    // Pronunciation shows on both sides under the one flag showTranscription. Hiding it on the
    // front alone cannot be said with that flag, so it stays true and the front list records the
    // exception.
    const auto noFrontPron = def.withCardDetail(D::pronunciation, CardSide::front, false);
    EXPECT_TRUE(noFrontPron.showTranscription);
    EXPECT_EQ(noFrontPron.toggledFrontDetails, std::vector{D::pronunciation});
    EXPECT_TRUE(noFrontPron.shows(D::pronunciation, CardSide::back));
    EXPECT_FALSE(noFrontPron.shows(D::pronunciation, CardSide::front));

    // An entry in a toggled list flips the default of its side: for pronunciation it meant hidden,
    // for the memory bar, which is off by default, it means shown. Each side keeps its own list.
    const auto barFront = def.withCardDetail(D::memoryBar, CardSide::front, true);
    EXPECT_EQ(barFront.toggledFrontDetails, std::vector{D::memoryBar});
    const auto barBoth = barFront.withCardDetail(D::memoryBar, CardSide::back, true);
    EXPECT_EQ(barBoth.toggledFrontDetails, std::vector{D::memoryBar});
    EXPECT_EQ(barBoth.toggledBackDetails, std::vector{D::memoryBar});

    EXPECT_EQ(def.withCardDetail(D::definition, CardSide::front, true), def);  // refused
    // lists stay in the enumeration's order whatever the order of the calls
    const auto two = def.withCardDetail(D::soundsLike, CardSide::back, true).withCardDetail(D::definition, CardSide::back, true);
    EXPECT_EQ(two.toggledBackDetails, (std::vector{D::definition, D::soundsLike}));
}

TEST(FlashcardLearningPreferences, CardTypeToggles) {
    FlashcardLearningPreferences only;
    // Typing mode is left as the sole enabled type; origin first is off already, since the toggle
    // further down switches it on.
    only = only.copyWith({.cardTypeLearningText = false, .cardTypeMatchPairs = false, .cardTypeOneOfFourTerm = false,
                          .cardTypeOneOfFourTranslation = false, .cardTypeSoundOnly = false,
                          .cardTypeTranslationText = false});
    EXPECT_TRUE(only.cardTypeTypingMode);
    // turning off the last card type is refused
    EXPECT_EQ(only.copyWithToggleCardType(RepetitionWordCardType::typingMode), only);
    // With a second type enabled, the same typing mode toggle that was refused above goes through.
    const auto withOrigin = only.copyWithToggleCardType(RepetitionWordCardType::originFirst);
    EXPECT_TRUE(withOrigin.isCardTypeEnabled(RepetitionWordCardType::originFirst));
    EXPECT_FALSE(withOrigin.copyWithToggleCardType(RepetitionWordCardType::typingMode).cardTypeTypingMode);

    // Passing true takes typing mode away. As it was the last type here, learning text is switched
    // on, so the group never ends up with nothing to show. Passing false changes nothing.
    const auto scriptFixed = only.normalizeForLearningLanguage(true);
    EXPECT_TRUE(scriptFixed.cardTypeLearningText);
    EXPECT_FALSE(scriptFixed.cardTypeTypingMode);
    EXPECT_EQ(only.normalizeForLearningLanguage(false), only);

    EXPECT_EQ(only.copyWithToggleLearningOrder().order, FlashcardLearningOrder::random);
    EXPECT_EQ(only.copyWithToggleLearningOrder().copyWithToggleLearningOrder().order, FlashcardLearningOrder::recommended);
    EXPECT_FALSE(only.copyWithToggleSpacedRepetition().isSpacedRepetitionEnabled());
}

TEST(WordListPreferences, DetailsAndTranslations) {
    const WordListPreferences def;
    // toggledCardDetails holds departures from the defaults, so showing the definition adds an
    // entry and hiding it again empties the list.
    const auto withDef = WordListPreferencesX::withDetail(def, W::definition, true);
    EXPECT_EQ(withDef.toggledCardDetails, std::vector{W::definition});
    EXPECT_TRUE(WordListPreferencesX::shows(withDef, W::definition));
    EXPECT_TRUE(WordListPreferencesX::withDetail(withDef, W::definition, false).toggledCardDetails.empty());
    // Picture is listed because it is hidden, soundsLike because it is shown. Picture comes first
    // although it was changed last.
    const auto mixed = WordListPreferencesX::withDetail(WordListPreferencesX::withDetail(def, W::soundsLike, true), W::picture, false);
    EXPECT_EQ(mixed.toggledCardDetails, (std::vector{W::picture, W::soundsLike}));

    // Either the word or its translation has to stay visible: whichever is hidden first, hiding
    // the other returns the preferences unchanged.
    const auto noTranslations = WordListPreferencesX::withTranslation(def, false);
    EXPECT_FALSE(noTranslations.showTranslations);
    EXPECT_EQ(WordListPreferencesX::withDetail(noTranslations, W::word, false), noTranslations);  // refused
    const auto noWord = WordListPreferencesX::withDetail(def, W::word, false);
    EXPECT_FALSE(WordListPreferencesX::shows(noWord, W::word));
    EXPECT_EQ(WordListPreferencesX::withTranslation(noWord, false), noWord);  // refused
}

TEST(UserPreference, EmbeddedGroupsReadDefaultsForMissingOrUnknownValues) {
    FlashcardLearningPreferences f;
    // Unknown numbers fall back to a default, and the unknown name "bogus" becomes picture instead
    // of being dropped, so the list keeps its two entries. Keys that are absent, such as the
    // session limit, read their defaults.
    from_json(Json::parse(
                  R"({"order": 2, "deckFillingMode": 9, "toggledBackDetails": ["memoryBar", "bogus"], "playTranslation": true})"),
              f);
    EXPECT_EQ(f.order, FlashcardLearningOrder::recommended);
    EXPECT_EQ(f.deckFillingMode, FlashcardLearningDeckFillingMode::spacedRepetition);
    EXPECT_EQ(f.toggledBackDetails, (std::vector{D::memoryBar, D::picture}));
    EXPECT_TRUE(f.playTranslation);
    EXPECT_EQ(f.sessionWordsLimit, 25);

    WordListPreferences w;
    // There are sixteen sort orders counted from 0, so 16 is the first number past the end.
    from_json(Json::parse(R"({"preferredSort": 16, "toggledCardDetails": ["x"]})"), w);
    EXPECT_EQ(w.preferredSort, WordIsarSortBy::createDateDesc);
    EXPECT_EQ(w.toggledCardDetails, std::vector{W::picture});

    Json j;
    // isSpacedRepetitionEnabled is a method of the type, yet its result is written to the JSON
    // next to the stored fields.
    to_json(j, FlashcardLearningPreferences{});
    EXPECT_EQ(j.begin().key(), "cardTypeLearningText");
    EXPECT_EQ(j["isAllCardTypesDisabled"], false);
    EXPECT_EQ(j["isSpacedRepetitionEnabled"], true);
}

}  // namespace
}  // namespace tavirol
