/*
 * Compares what the preferences service holds in memory with the row it keeps in the database. A
 * test signs a user in, builds a service and waits until it is ready, then changes a setting and
 * looks at both state() and the stored rows. The cases cover defaults, limits, settings that
 * affect one another, old key formats and a change of user. A derived fixture repeats the first
 * load with a database that isn't opened.
 */
#include "repository_test_base.h"
#include "shared/services/user_preference_service.h"

namespace tavirol::test {
namespace {

class UserPreferenceServiceTest : public RepositoryTest {
protected:
    // A service for the signed-in user, ready.
    std::shared_ptr<UserPreferenceService> readyService() {
        // Each call builds a new service, so the user has to be signed in beforehand. Running
        // ready() to its end means the first load is over before state() is examined.
        auto s = std::make_shared<UserPreferenceService>();
        run(s->ready());
        return s;
    }
    // Gives the rows of all users, so a test with more than one user has to filter them.
    std::vector<UserPreference> rows() { return db().collection<UserPreference>().findAll(); }
};

TEST_F(UserPreferenceServiceTest, FirstLoadStoresTheDefaultRecordAndEverySaveReplacesTheRow) {
    signIn("u1");
    auto s = readyService();
    EXPECT_EQ(s->state().uid, "u1");
    auto stored = rows();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_TRUE(stored[0].enableSounds);
    EXPECT_EQ(stored[0].flashcardLearningPreferences.sessionWordsLimit, 25);

    run(s->setEnableVibration(false));
    stored = rows();
    // Still one row after a change: the save replaced the stored record instead of adding another.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_FALSE(stored[0].enableVibration);
    EXPECT_EQ(s->state(), stored[0]);
}

TEST_F(UserPreferenceServiceTest, SessionWordsLimitIsHeldToTheLessonLimits) {
    signIn("u1");
    auto s = readyService();
    // Pairs of the limit given and the limit kept. 0 falls back to 25, the default, and not to the
    // lower bound; 10 is raised to 15, 150 is lowered to 100, and 40 is within the range and
    // stays.
    const std::pair<std::int64_t, std::int64_t> cases[] = {{0, 25}, {10, 15}, {150, 100}, {40, 40}};
    for (const auto& [given, kept] : cases) {
        run(s->setSessionWordsLimit(given));
        EXPECT_EQ(s->state().flashcardLearningPreferences.sessionWordsLimit, kept) << given;
        EXPECT_EQ(rows().front().flashcardLearningPreferences.sessionWordsLimit, kept) << given;
    }
    // From unlimited to limited the limit is clamped; back to unlimited it stays.
    run(s->setSessionWordsLimit(40));
    run(s->toggleUnlimitedSession());
    // One toggle ends in false, so the session was still unlimited after a limit had been set:
    // setting the number doesn't switch the mode.
    EXPECT_FALSE(s->state().flashcardLearningPreferences.isUnlimitedSession);
    run(s->toggleUnlimitedSession());
    EXPECT_TRUE(s->state().flashcardLearningPreferences.isUnlimitedSession);
    EXPECT_EQ(s->state().flashcardLearningPreferences.sessionWordsLimit, 40);
}

TEST_F(UserPreferenceServiceTest, SoundsOffClearsSoundOnlyCardsAndPlayingTheTranslation) {
    signIn("u1");
    auto s = readyService();
    // Switched on first, so that its being cleared by turning the sounds off can be seen.
    run(s->setPlayingTranslation(true));
    run(s->setEnableSounds(false));
    const auto& p = s->state();
    EXPECT_FALSE(p.enableSounds);
    EXPECT_FALSE(p.flashcardLearningPreferences.cardTypeSoundOnly);
    EXPECT_FALSE(p.flashcardLearningPreferences.playTranslation);
    // The effects, never set, keep their effective state.
    EXPECT_EQ(p.enableSoundEffects, true);

    // The dependency also works the other way: choosing sound-only cards turns the sounds back on.
    run(s->toggleFlashcardsLearningType(RepetitionWordCardType::soundOnly));
    EXPECT_TRUE(s->state().flashcardLearningPreferences.cardTypeSoundOnly);
    EXPECT_TRUE(s->state().enableSounds);
}

TEST_F(UserPreferenceServiceTest, LoadNormalisesLegacyKeysOnce) {
    struct Case {
        std::optional<QString> key;
        std::optional<QString> legacyPair;
        QString expected;
    };
    // Bare en and es gain their regions while de stays as it is. In the second case there is no
    // course key, so it is derived from the old language pair text.
    const Case cases[] = {
        {QStringLiteral("en_es"), std::nullopt, QStringLiteral("en-US_es-ES")},
        {std::nullopt, QStringLiteral("de_en"), QStringLiteral("de_en-US")},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString uid = QStringLiteral("u%1").arg(++n);
        UserPreference row(uid);
        row.currentLearningCourseKey = c.key;
        row.currentLanguagePairString = c.legacyPair;
        // The old row is stored before the service exists, so its first load is what meets the old
        // format. Each case has its own user, u1 and then u2.
        db().writeTxn([&] { db().collection<UserPreference>().put(row); });
        signIn(uid);
        auto s = readyService();
        EXPECT_EQ(s->state().currentLearningCourseKey, c.expected);
        const auto stored =
            db().collection<UserPreference>().filter(UserPreferenceQuery::userIdEqualTo(uid)).findAll();
        // The normalised key must be written back to the user's one row, not just held in state().
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].currentLearningCourseKey, c.expected);
    }
}

TEST_F(UserPreferenceServiceTest, OpeningsAreCountedOnlyForSignedInUsers) {
    signInAnonymously("anon");
    auto s = readyService();
    // For an anonymous user the result is empty, not zero, and the stored count is untouched.
    EXPECT_FALSE(run(s->incrementAppOpenCountForAuthorizedUser()).has_value());
    EXPECT_EQ(rows().front().appOpenCount, 0);

    signIn("u1");
    // The user changed after the service was built. The count starts at 1 for u1 and state() now
    // belongs to u1, so the service has moved to the new user by the end of this call.
    EXPECT_EQ(run(s->incrementAppOpenCountForAuthorizedUser()), 1);
    EXPECT_EQ(s->state().uid, "u1");
    // The same user again: nothing is reloaded.
    const auto before = s->state();
    run(s->handleAuthUserChanged(QStringLiteral("u1")));
    EXPECT_EQ(s->state(), before);
}

class UserPreferenceServiceFailedOpenTest : public UserPreferenceServiceTest {
protected:
    void SetUp() override {
        // Has to be set before the base SetUp runs, since that is the step it is meant to affect.
        openDatabase = false;
        UserPreferenceServiceTest::SetUp();
    }
};

TEST_F(UserPreferenceServiceFailedOpenTest, AFailedFirstLoadStillCompletesReadinessWithTheDefaults) {
    signIn("u1");
    auto s = std::make_shared<UserPreferenceService>();
    // Readiness must complete without an error even though the load failed; otherwise whoever
    // waits for it would be stuck or fail too.
    run(s->ready());
    EXPECT_TRUE(s->isReady());
    EXPECT_EQ(s->state(), UserPreferenceService::defaultFor(QStringLiteral("u1")));
    EXPECT_TRUE(logText().contains("Failed to load user preferences"));
}

}  // namespace
}  // namespace tavirol::test
