/*
 * Drives the profile service through user changes, course switches and pair removals against a
 * test database, a scripted backend and recording fakes for the writer, events, toasts and
 * dictionary. A typical test prepares rows and a stored course key, binds a user with userChange,
 * then checks what followed in the profile, the words service's deck, the preferences state and
 * the log. Order matters: rows and keys have to be in place before the user is bound, because
 * binding reads them. Backend pushes and profile writes go on after a call returns, so tests that
 * check them wait for isIdle first.
 */
#include "services/firebase/remote_config.h"
#include "shared/repositories/user_preference_repository.h"
#include "support/fake_remote_config_source.h"
#include "shared/utils/json.h"
#include "support/build_paths.h"
#include "term_store_test_base.h"

#include <QFile>

namespace tavirol::test {
namespace {

// User u1 owns two courses whose update times differ, so choosing by stored key and choosing the
// newest give different answers. The ids u2, first-N and second-N used below have no courses.
class ProfileServiceTest : public TermStoreTest {
protected:
    // The base SetUp comes first because storeCourse and the clock belong to it. The 60 seconds
    // between the two stores make german strictly newer than spanish; with equal times the newest
    // course would be undecided. The last advance puts whatever a test writes later after both.
    void SetUp() override {
        TermStoreTest::SetUp();
        spanish = storeCourse("en-US_es-ES", "u1");
        clock->advanceSeconds(60);
        german = storeCourse("de-DE_en-US", "u1");  // updated last
        clock->advanceSeconds(60);
    }
    // Writes the key through a repository of its own, not through the service, so it is already
    // there when handleUserChange looks for it. Call it before userChange.
    void storeCurrentKey(const QString& uid, const QString& key) {
        UserPreferenceRepository repo;
        UserPreference p{uid};
        p.currentLearningCourseKey = key;
        run(repo.updateUserPreferences(p));
    }
    // run waits for the whole change to finish, so the course, the deck and the stored key can be
    // checked right after it without polling.
    void userChange(std::optional<SignedInUser> user) { run(profile().handleUserChange(std::move(user))); }
    SignedInUser user(const QString& uid, bool anonymous = false) {
        return SignedInUser{.uid = uid, .isAnonymous = anonymous, .idTokens = identity};
    }
    // Reads the preferences state held in memory, which shows whether a corrected key reached the
    // running app as well.
    std::optional<QString> storedKey() { return userPreferencesPod().state().currentLearningCourseKey; }
    LearningCourse spanish, german;
};

// The key en-us_es-es differs from the course's key by letter case alone, so an exact comparison
// would miss it.
TEST_F(ProfileServiceTest, AUserChangeResolvesTheStoredKeyAndLoadsItsDeck) {
    storeTerm(spanish, "gato");
    storeCurrentKey("u1", "en-us_es-es");  // another spelling of the Spanish course's key
    userChange(user("u1"));
    ASSERT_TRUE(profile().currentCourse());
    // Spanish is the older course: a service that failed to match the key would fall back to
    // German and fail here.
    EXPECT_EQ(profile().currentCourse()->id, spanish.id);
    // After the match the course's own spelling replaces the one that was stored.
    EXPECT_EQ(storedKey(), "en-US_es-ES");
    EXPECT_EQ(profile().uid(), "u1");
    EXPECT_EQ(profile().courses().size(), 2u);
    EXPECT_TRUE(wordsServicePod().isDeckLoaded());
    ASSERT_EQ(wordsServicePod().currentDeck().size(), 1u);
    EXPECT_EQ(wordsServicePod().deckCourse().id, spanish.id);
    EXPECT_EQ(currentLanguagePairProvider().value(), spanish.languagePair());
}

// The stored key fr-FR_en-US fits neither course of u1, so the service has to choose. German was
// stored 60 seconds after Spanish and wins.
TEST_F(ProfileServiceTest, AStoredKeyWithoutACourseFallsBackToTheNewestCourse) {
    storeTerm(german, "hund");
    storeCurrentKey("u1", "fr-FR_en-US");
    int invalidations = 0;
    // Connected before the user change, since the signal is sent during it. The check below asks
    // for at least one signal, so extra ones do not break the test.
    QObject::connect(&profile(), &ProfileService::recordingsInvalidated, [&] { ++invalidations; });
    userChange(user("u1"));
    ASSERT_TRUE(profile().currentCourse());
    EXPECT_EQ(profile().currentCourse()->id, german.id);
    // The key that led nowhere is overwritten with the chosen course's key, so the next start
    // finds a match.
    EXPECT_EQ(storedKey(), german.courseKeyValue());
    EXPECT_EQ(wordsServicePod().deckCourse().id, german.id);
    EXPECT_EQ(wordsServicePod().currentDeck().size(), 1u);
    EXPECT_GE(invalidations, 1);
}

TEST_F(ProfileServiceTest, NoCourseEmptiesTheDeckAndTheDefaultPairIsShown) {
    userChange(user("u2"));  // a user without courses
    EXPECT_FALSE(profile().currentCourse());
    EXPECT_EQ(profile().currentLanguagePair(), LanguagePair::defaultPair());
    // Loaded and empty is a state of its own: a screen can tell "no terms" from "still loading".
    // Leaving the deck unloaded for a user without courses would break this.
    EXPECT_TRUE(wordsServicePod().isDeckLoaded());
    EXPECT_TRUE(wordsServicePod().currentDeck().empty());
}

// Holds the database shut while several callers ask for the start-up, then counts how often it
// really ran.
TEST_F(ProfileServiceTest, ConcurrentStartsRunTheStartUpOnce) {
    // The gate has to be closed before the first profile() call, because that call already begins
    // the start-up.
    auto repairs = gateDatabase();
    ProfileService& service = profile();  // starts its start-up, which waits for the database
    auto first = service.init();
    auto second = service.init();
    EXPECT_FALSE(service.isInitialized());
    // Opened before the two runs below; waiting on either task with the gate still shut would
    // never end.
    openGate(repairs);
    run(std::move(first));
    run(std::move(second));
    EXPECT_TRUE(service.isInitialized());
    run(service.init());
    // Four requests lead to one log line: the start made by profile(), the two calls during the
    // wait and the one after completion.
    EXPECT_EQ(countInLog("Profile initialised for "), 1);
}

TEST_F(ProfileServiceTest, BindingLinksTheUsersOlderTermsToCourses) {
    WordIsar loose = WordIsar::create("u1", {.languagePair = LanguagePair::fromString("fr-FR_en-US"), .text = "chat"});
    // The term is put without a course link, which gives it the shape of a term saved before terms
    // were linked to courses. Only its pair string says where it belongs.
    loose.languagePairString = "fr-FR_en-US";
    db().writeTxn([&] { db().collection<WordIsar>().put(loose); });
    // The current key names Spanish, so the French term must be linked although its pair is not
    // the one being opened.
    storeCurrentKey("u1", spanish.normalizedLanguagePair);
    userChange(user("u1"));
    // Reads the link from the database by the id that put filled in; the local object loose does
    // not change when the service links the row.
    const auto course = db().collection<WordIsar>().loadLink<LearningCourse>(loose.id, "course");
    ASSERT_TRUE(course);
    EXPECT_EQ(course->normalizedLanguagePair, "fr-FR_en-US");
    EXPECT_TRUE(logText().contains("Migrated 1 words to LearningCourses for current user"));
    // The two fixture courses plus the French one made for the loose term.
    EXPECT_EQ(profile().courses().size(), 3u);
}

// Both rounds start with an anonymous user who has onboarding answers; they differ in whether the
// next user is anonymous too. Onboarding survives the first kind of change and is dropped by the
// second.
TEST_F(ProfileServiceTest, ABoundUserChangeKeepsOnboardingOnlyForAnAnonymousUser) {
    const struct {
        bool anonymous;
        bool kept;
    } cases[] = {{true, true}, {false, false}};
    // Gives each round its own user ids: first-0 and second-0, then first-1 and second-1. The
    // increment sits in the second userChange so that both ids of a round share a number, and
    // nothing stored for one round is found by the other.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.anonymous);
        userChange(user("first-" + QString::number(n), true));
        profile().setOnboardingStep(OnboardingStep::ageQuestion);
        OnboardingData answers;
        answers.ageRange = AgeRange::from25to34;
        profile().updateOnboardingData(answers);
        userChange(user("second-" + QString::number(n++), c.anonymous));
        EXPECT_EQ(profile().profile().onboardingStep.has_value(), c.kept);
        EXPECT_EQ(profile().profile().onboardingData.has_value(), c.kept);
    }
}

// Three removals in a row, each relying on what the one before left: first a pair without a
// course, then the current pair, then the last pair that remains.
TEST_F(ProfileServiceTest, RemovingPairs) {
    userChange(user("u1"));
    // This is the single term in the database, which lets the check after the second removal
    // expect an empty collection.
    storeTerm(german, "hund");
    run(profile().setCurrentLearningCourse(german));
    ASSERT_EQ(profile().currentCourse()->id, german.id);

    // Not the current pair, and a pair whose course is not stored.
    const auto french = LanguagePair::fromString("fr-FR_en-US");
    run(profile().removeLanguagePair(french));
    // A missing course is logged and does not stop the removal: the event for the pair is still
    // sent.
    EXPECT_TRUE(logText().contains("Course not found for deletion: fr-FR_en-US"));
    EXPECT_TRUE(events->calls.contains("remove fr-FR_en-US"));
    EXPECT_EQ(profile().currentCourse()->id, german.id);

    // The current pair: its course and terms go, the newest remaining course takes over.
    run(profile().removeLanguagePair(german.languagePair()));
    ASSERT_TRUE(profile().currentCourse());
    EXPECT_EQ(profile().currentCourse()->id, spanish.id);
    EXPECT_EQ(wordsServicePod().deckCourse().id, spanish.id);
    EXPECT_TRUE(db().collection<WordIsar>().findAll().empty());
    EXPECT_FALSE(profile().languagePairExists(german.languagePair()));

    // The last pair stays, with the English toast of its key.
    QFile english(test::hostAssetsDir() + "/translations/en-US.json");
    // The text comes from the app's own en-US table and is handed to the fake translator under the
    // service's key. A changed wording or a moved table entry therefore shows up in this test.
    ASSERT_TRUE(english.open(QIODevice::ReadOnly));
    const Json table = Json::parse(english.readAll().toStdString());
    translator->texts[ProfileService::kLastPairToastKey] =
        QString::fromStdString(table["common"]["toasts"]["cannotRemoveLastLanguagePair"].get<std::string>());
    run(profile().removeLanguagePair(spanish.languagePair()));
    // The list is compared whole, so it also shows that the two earlier removals raised no info
    // toast.
    EXPECT_EQ(toasts->infos, QStringList{"You can't remove the last language pair"});
    EXPECT_TRUE(profile().languagePairExists(spanish.languagePair()));
}

TEST_F(ProfileServiceTest, APairListedTwiceCountsTwiceAndMakesOneCourseThatReachesTheBackend) {
    userChange(user("u1"));
    const QString current = profile().currentCourse()->courseKeyValue();
    const auto french = LanguagePair::fromString("fr-FR_en-US");
    // Spanish already has a course, so nothing counts as added.
    EXPECT_EQ(run(profile().addLanguagePairs({spanish.languagePair()})), 0);
    // The entries count 1 + 1 + 0: French is counted both times it is listed and the known Spanish
    // pair is not. The count is thus of new entries in the list, not of courses made.
    EXPECT_EQ(run(profile().addLanguagePairs({french, french, spanish.languagePair()})), 2);
    const auto all = db().collection<LearningCourse>().findAll();
    // Although French was counted twice, a single row is stored for it; a second one would give
    // the pair two competing courses.
    EXPECT_EQ(std::count_if(all.begin(), all.end(),
                            [](const auto& c) { return c.normalizedLanguagePair == "fr-FR_en-US"; }),
              1);
    EXPECT_TRUE(profile().languagePairExists(french));
    EXPECT_EQ(profile().currentCourse()->courseKeyValue(), current);  // unchanged
    EXPECT_EQ(events->calls.count("new fr-FR_en-US"), 2);

    // The new course is pushed to the backend without being waited for.
    ASSERT_TRUE(waitUntil([this] { return profile().isIdle(); }));
    bool created = false;
    // Looks through all requests, since other calls may come before or after this one. The path
    // alone would not do: the body must name fr-FR to show that it is the new course being sent.
    for (const auto& r : backend.requests()) {
        created = created || (r.method == "POST" && r.path == "/api/v1/public/user-data/learning-courses" &&
                              r.body.find("fr-FR") != std::string::npos);
    }
    EXPECT_TRUE(created);
}

TEST_F(ProfileServiceTest, ProfileFields) {
    userChange(user("u1"));
    EXPECT_EQ(profile().notificationTime(), 11);

    // Each row gives a running total and whether a review is asked for at that total. The inner
    // loop only makes up the difference, for instance five increments to get from 3 to 8, so the
    // counter is never reset between rows.
    const struct {
        std::int64_t count;
        bool ask;
    } reviews[] = {{1, false}, {2, true}, {3, false}, {8, true}, {9, false}};
    std::int64_t count = 0;
    for (const auto& r : reviews) {
        while (count < r.count) {
            profile().increaseSwipeSessionsCount();
            ++count;
        }
        EXPECT_EQ(profile().isTimeToAskForReviewAfterLearningSession(), r.ask) << r.count;
    }
    EXPECT_TRUE(events->calls.contains("sessions 2"));

    // The list holds five ids, oldest first. Adding f to a, b, c, d, e pushes out a; re-adding c
    // changes neither the order nor the length.
    for (const QString& id : {"a", "b", "c", "d", "e"}) profile().addCollectionIdToRecent(id);
    profile().addCollectionIdToRecent("c");  // a re-add keeps its place
    EXPECT_EQ(profile().recentCollections(), (std::vector<QString>{"a", "b", "c", "d", "e"}));
    profile().addCollectionIdToRecent("f");  // the oldest goes
    EXPECT_EQ(profile().recentCollections(), (std::vector<QString>{"b", "c", "d", "e", "f"}));

    // The final step is not kept as a step: the profile ends up with none, and the writer is told
    // the same.
    profile().setOnboardingStep(OnboardingStep::finalRedirection);
    EXPECT_FALSE(profile().profile().onboardingStep);
    EXPECT_TRUE(writer->calls.contains("step none"));

    // The changes above are stored in the background, so reading the profile earlier could give an
    // older state.
    waitUntil([this] { return profile().isIdle(); });
    ProfileRepository repo;
    const auto stored = run(repo.getCurrentProfile());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->uid, "u1");
    // Equal to the last total in the table above.
    EXPECT_EQ(stored->swipeSessionsCount, 9);
    EXPECT_EQ(stored->recentCollectionsIds, (std::vector<QString>{"b", "c", "d", "e", "f"}));
}

TEST_F(ProfileServiceTest, ANewNotificationTimeGoesToTheWriterOfTheReminderKindAndTheBackend) {
    struct Case {
        const char* remindersDisabled;
        std::int64_t hour;
        QStringList expectedCalls;
    };
    // Local reminders keep the hour in the user document; without them the cloud function
    // that schedules pushes gets it (with the previous hour). The backend always does.
    const Case cases[] = {
        {"false", 9, {"hour 9", "patch 9"}},
        {"true", 20, {"hourFunction 20", "patch 20"}},
    };
    auto remote = std::make_shared<FakeRemoteConfigSource>();
    // Installed before the test first uses the service. The test keeps its own pointer to the
    // source, so changing a value there between the rounds changes what the service reads.
    remoteConfigPod.overrideWith(std::make_shared<RemoteConfig>(remote));
    userChange(user("u1"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hour);
        remote->values["are_local_reminders_disabled"] = c.remindersDisabled;
        // Drops the calls of the user change and of the previous round, because the list is
        // compared whole and in order below.
        writer->calls.clear();
        profile().setNotificationTime(c.hour, 11);
        // The new hour can be read at once, before the writer and the backend have been served.
        EXPECT_EQ(profile().notificationTime(), c.hour);
        ASSERT_TRUE(waitUntil([this] { return profile().isIdle(); }));
        EXPECT_EQ(writer->calls, c.expectedCalls);
        const auto stored = run(ProfileRepository().getCurrentProfile());
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->notificationTime, c.hour);
    }
}

TEST_F(ProfileServiceTest, ResettingLanguagesKeepsOnlyTheCurrentCourse) {
    const auto french = storeCourse("fr-FR_en-US", "u1");
    storeTerm(spanish, "perro");
    storeTerm(french, "chien");
    userChange(user("u1"));
    // French was stored last and is therefore the newest course, so binding alone would not settle
    // on German. The switch makes German current before the reset decides what to keep.
    run(profile().setCurrentLearningCourse(german));
    storeTerm(german, "hund");
    ASSERT_EQ(profile().languagePairs().size(), 3u);

    run(profile().resetLanguages());

    EXPECT_EQ(profile().languagePairs().size(), 1u);
    EXPECT_TRUE(profile().languagePairExists(german.languagePair()));
    EXPECT_FALSE(profile().languagePairExists(spanish.languagePair()));
    EXPECT_FALSE(profile().languagePairExists(french.languagePair()));
    ASSERT_TRUE(profile().currentCourse());
    EXPECT_EQ(profile().currentCourse()->id, german.id);
    // The other courses' terms went with them; the current course's stayed.
    const auto terms = db().collection<WordIsar>().findAll();
    ASSERT_EQ(terms.size(), 1u);
    EXPECT_EQ(terms.front().text, "hund");
    // The dropped courses stay in the table as rows marked with deletedAt, so the loop checks the
    // mark and not the absence of the row.
    for (const auto& course : db().collection<LearningCourse>().findAll()) {
        if (course.id != german.id) EXPECT_TRUE(course.deletedAt) << course.normalizedLanguagePair.toStdString();
    }
    EXPECT_TRUE(logText().contains("Course tombstoned: en-US_es-ES"));
    EXPECT_TRUE(logText().contains("Course tombstoned: fr-FR_en-US"));
}

TEST_F(ProfileServiceTest, TheRemoteBootstrapRestoresTheProfileStampsTheLoginAndWarmsTheCurrentPair) {
    userChange(user("u1"));
    // Binding the user may already have used the writer and the dictionary. Emptying both records
    // ties what is found below to refreshRemoteBootstrap.
    writer->calls.clear();
    dictionary->ensured.clear();
    run(profile().refreshRemoteBootstrap(user("u1")));
    EXPECT_TRUE(writer->calls.contains("lastLogin"));
    EXPECT_TRUE(writer->calls.contains("restore u1"));
    // Warming the dictionary is not finished when the call returns. Being idle does not show that
    // it took place, so the wait also asks for a recorded entry.
    ASSERT_TRUE(waitUntil([this] { return profile().isIdle() && !dictionary->ensured.empty(); }));
    const LanguagePair pair = profile().currentLanguagePair();
    // The locales are compared as an ordered list, origin language first and translation language
    // second; the reversed pair would not match.
    EXPECT_TRUE(std::find(dictionary->ensured.begin(), dictionary->ensured.end(),
                          std::vector<LocaleCode>{pair.originLanguage, pair.translationLanguage}) !=
                dictionary->ensured.end());
    const auto stored = run(ProfileRepository().getCurrentProfile());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->uid, "u1");
}

}  // namespace
}  // namespace tavirol::test
