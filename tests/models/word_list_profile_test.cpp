// Word-list names and construction; profile copies and onboarding answers.
#include "base/time/clock.h"
#include "shared/models/profile.h"
#include "shared/models/word_list.h"
#include "support/fake_client_environment.h"
#include "support/signed_in_user.h"
#include "support/utf8_text.h"

#include <gtest/gtest.h>

namespace tavirol {
namespace {

using test::s;

TEST(WordListName, ValidationRulesInOrder) {
    // A null message marks a name that must be accepted. Order matters where a name breaks more
    // than one rule: "Marked as learned" and "Highlighted words" both have 17 characters, so they
    // stop at the length rule, while the shorter "All words" and "Favorites" get as far as the
    // reserved names. Three blanks pass because spaces are allowed characters and validateName
    // does not trim.
    const std::pair<const char*, const char*> cases[] = {
        {"", "Name cannot be empty"},
        {"abcdefghijklmnop", nullptr},                     // 16 characters
        {"abcdefghijklmnopq", "Name is too long"},         // 17
        {"abcdefghijklmnop!", "Name is too long"},         // length is tested first
        {"My list 2", nullptr},
        {"snake_case", nullptr},
        {"Hello!", "Name can only contain letters, spaces and numbers"},
        {"Café", "Name can only contain letters, spaces and numbers"},
        {"Слова", "Name can only contain letters, spaces and numbers"},
        {"All words", "Name is reserved"},
        {"Favorites", "Name is reserved"},
        {"Marked as learned", "Name is too long"},
        {"Highlighted words", "Name is too long"},
        {"   ", nullptr},
    };
    for (const auto& [name, message] : cases) {
        try {
            WordList::validateName(s(name));
            EXPECT_EQ(message, nullptr) << name;
        } catch (const WordListException& e) {
            // This has to stop the test before the next line, which would otherwise build a string
            // from a null pointer when an accepted name throws.
            ASSERT_NE(message, nullptr) << name;
            EXPECT_EQ(e.message(), s(message)) << name;
        }
    }
    // formatName trims the ends and raises the first letter. Typing "  all words " therefore gives
    // the reserved "All words", and blanks shrink to an empty name, so both are refused once
    // formatted. Code that validates unformatted input would let the blanks through.
    EXPECT_EQ(WordList::formatName(s("  all words ")), s("All words"));
    EXPECT_THROW(WordList::validateName(WordList::formatName(s("all words"))), WordListException);
    EXPECT_THROW(WordList::validateName(WordList::formatName(s("   "))), WordListException);
}

TEST(WordListName, PermanentGroups) {
    auto translator = std::make_shared<test::FakeUiTranslator>();
    // The daily-word group takes its name from the translation of this key, so its text must be in
    // place before the names are compared.
    translator->texts.insert(QStringLiteral("explore_pages.wordOfTheDay.title"), QStringLiteral("Word of the day"));
    uiTranslatorPod.overrideWith(translator);
    for (const char* name : {"All words", "Favorites", "Highlighted words", "Word of the day"}) {
        EXPECT_TRUE(WordList::isPermanentGroup(WordList::create(s(name)))) << name;
    }
    // The comparison is case-sensitive, and create does not raise the first letter as formatName
    // does.
    EXPECT_FALSE(WordList::isPermanentGroup(WordList::create(s("favorites"))));
    EXPECT_FALSE(WordList::isPermanentGroup(WordList::create(s("Marked as learned"))));
    // untranslated, the key itself is the name
    uiTranslatorPod.overrideWith(std::make_shared<KeyUiTranslator>());
    EXPECT_EQ(WordList::wordsOfTheDayName(), s("explore_pages.wordOfTheDay.title"));
}

TEST(WordList, ConstructionDefaultsAndOwner) {
    const WordList anon = WordList::create(s("  Trip words  "));
    EXPECT_EQ(anon.wordListName, s("Trip words"));
    EXPECT_EQ(anon.userId, s("Unknown"));
    EXPECT_EQ(anon.languagePair, s("en-US_es-ES"));
    EXPECT_EQ(anon.source, WordListSource::unknown);
    // The four fields share one check: a raised flag or a filled optional in one of them is enough
    // to fail it.
    EXPECT_FALSE(anon.syncPending || anon.syncRejected || anon.remoteId || anon.syncId);

    // Signing in and out first shows that the owner is looked up when the list is created: an id
    // left over from the earlier user would appear as uid-3.
    test::signIn(s("uid-3"));
    test::signOut();  // signed out again: the list belongs to nobody known
    EXPECT_EQ(WordList::create(s("x")).userId, s("Unknown"));
    test::signIn(s("uid-7"));
    const WordList mine = WordList::create(s("x"), {.languagePair = LanguagePair::fromString(s("de_en")),
                                                    .source = WordListSource::publicDeck,
                                                    .sourceId = s("deck-1")});
    EXPECT_EQ(mine.userId, s("uid-7"));
    // The short pair "de_en" is stored in its full form with regions, the same shape as the
    // default pair above.
    EXPECT_EQ(mine.languagePair, s("de-DE_en-US"));
    EXPECT_EQ(mine.sourceId, s("deck-1"));

    // A stored number without a source of its own falls back to unknown instead of raising an
    // error, so reading an odd record still gives a usable list.
    EXPECT_EQ(WordListSources::fromStored(7), WordListSource::unknown);
    EXPECT_EQ(WordListSources::fromName(s("recording")), WordListSource::recording);
    EXPECT_EQ(WordListSources::toString(WordListSource::dailyWord), s("WordListSource.dailyWord"));
}

TEST(Profile, CopyWithDropsTheLegacyPairFields) {
    Profile p = Profile::empty(s("old"));
    // Both old pair fields are filled on purpose, since a copy that merely started out empty would
    // prove nothing about dropping them.
    p.currentLanguagePairString = s("en_es");
    p.languagePairsStrings = std::vector<QString>{s("en_es")};
    p.swipeSessionsCount = 4;
    p.onboardingStep = OnboardingStep::pickTerms;
    p.recentCollectionsIds = std::vector<QString>{s("c1")};
    const Profile c = p.copyWith(s("new"));
    EXPECT_EQ(c.id, 0);
    EXPECT_EQ(c.uid, s("new"));
    EXPECT_FALSE(c.currentLanguagePairString || c.languagePairsStrings);
    EXPECT_EQ(c.swipeSessionsCount, 4);
    EXPECT_EQ(c.onboardingStep, OnboardingStep::pickTerms);
    EXPECT_EQ(c.recentCollectionsIds, p.recentCollectionsIds);
    // The text leaves out the id and the pair strings, writes an unset date as null and gives the
    // step by its bare name.
    EXPECT_EQ(c.toString(), s("Profile(uid: new, recentCollectionsIds: [c1], swipeSessionsCount: 4, "
                               "showDebugFeatures: false, lastReviewRequestDate: null, onboardingStep: pickTerms)"));
}

TEST(OnboardingData, GoalsAndInterestsSkipUnknownNames) {
    OnboardingData d;
    EXPECT_TRUE(d.goals().empty());
    EXPECT_TRUE(d.interests().empty());
    d.goalStrings = std::vector<QString>{s("aceMyTest"), s("flyToMars"), s("watchMovies")};
    // "bogus" is skipped and the second "music" is folded into the first, so four strings give two
    // interests in order of first appearance.
    d.interestStrings = std::vector<QString>{s("music"), s("bogus"), s("arts"), s("music")};
    EXPECT_EQ(d.goals(), (std::vector{OnboardingGoal::aceMyTest, OnboardingGoal::watchMovies}));
    EXPECT_EQ(d.interests(), (std::vector{OnboardingInterest::music, OnboardingInterest::arts}));

    // Reading is tolerant: an unknown enum name leaves its field empty without throwing or
    // disturbing its neighbours, and an absent key leaves its field empty too.
    OnboardingData read;
    from_json(Json::parse(R"({"ageRange": "from200", "learningTime": "tenMinsDaily", "proficiency": "c3"})"),
              read);
    EXPECT_FALSE(read.ageRange);
    EXPECT_EQ(read.learningTime, LearningTime::tenMinsDaily);
    EXPECT_FALSE(read.proficiency);
    EXPECT_FALSE(read.goalStrings);
}

}  // namespace
}  // namespace tavirol
