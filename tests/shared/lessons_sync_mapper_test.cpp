#include "base/time/clock.h"
#include "shared/services/words_sync/lessons_sync_mapper.h"

#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

class LessonsSyncMapperTest : public ::testing::Test {
protected:
    void SetUp() override { clockPod.overrideWith(std::make_shared<ManualClock>(Instant::fromMillis(1'700'000'000'000))); }
};

using LessonsSyncTest = LessonsSyncMapperTest;

TEST_F(LessonsSyncTest, SyncIdsAreEqualOnTwoDevicesForTheSameLesson) {
    const auto course = LearningCourse::fromCodes("es", "en", QString("user-1"));
    FlashcardsSession phone = FlashcardsSession::create("es_en", {.course = course});
    phone.userId = "user-1";
    // The start has microsecond precision, and all of it enters the id: one microsecond more, as
    // in the later session below, gives another id.
    phone.sessionStartedAt = Instant::fromMicros(1'700'000'000'123'456);
    // The copy keeps the user, the course and the start and changes only fields that may differ
    // between devices. None of those may enter the id, or the same lesson would appear twice.
    FlashcardsSession tablet = phone;  // another device: its own row id, other answers
    tablet.id = 99;
    tablet.plannedWordsCount = 3;
    tablet.sessionUpdatedAt = Instant::fromMillis(5);

    struct Case {
        FlashcardsSession session;
        const char* id;
    };
    // The language pair string stays the same here, yet the id changes, so the course itself is
    // part of what the id is made from.
    FlashcardsSession courseless = phone;
    courseless.course.reset();
    // The ids are written out in full to pin the calculation. If it changed, devices with the old
    // and the new calculation would give one lesson two ids.
    for (const auto& c : {Case{phone, "f9b800a5-b283-5d5b-b538-5967739b0456"},
                          Case{tablet, "f9b800a5-b283-5d5b-b538-5967739b0456"},
                          Case{courseless, "275f30bd-4bd9-592b-8044-183f93c609ef"}})
        EXPECT_EQ(LessonsSync::syncIdFor(c.session), c.id);

    FlashcardsSession later = phone;
    later.sessionStartedAt = later.sessionStartedAt.addMicros(1);
    EXPECT_NE(LessonsSync::syncIdFor(later), LessonsSync::syncIdFor(phone));
}

TEST_F(LessonsSyncMapperTest, StandInWordIdsAreNegativeThirtyBitHashes) {
    struct Case {
        QString word;
        std::int64_t id;
    };
    // The hash is cut to its low 30 bits, negated and lowered by one, which keeps even a hash of 0
    // below zero. For the empty word 2166136261 is cut to 18652613 and gives -18652614. The
    // results lie between -1 and -1073741824.
    for (const auto& c : {Case{"abc", -440920332}, Case{"", -(2166136261LL & 0x3FFFFFFF) - 1},
                          Case{QString::fromUtf8("ñ"), -873167069}}) {
        EXPECT_EQ(LessonsSyncMapper::standInWordId(c.word), c.id) << c.word.toStdString();
    }
}

TEST_F(LessonsSyncMapperTest, ChangeForNamesEachAnswersTerm) {
    FlashcardsSession s = FlashcardsSession::create("es_en");
    s.syncId = "lesson-1";
    s.completionStatus = SessionCompletionStatus::partial;
    s.wordStats = {
        {.wasRemembered = true, .wordIsarId = 1},                                         // synced term
        {.cardType = RepetitionWordCardType::typingMode, .wasRemembered = false, .wordIsarId = 17},  // no sync id
        {.outcome = LearningSessionWordOutcome::almost, .wordIsarId = -5},              // a stand-in
        {.notScheduled = true, .wasRemembered = true},                                 // no term at all
    };
    // The map leads from local term ids to sync ids and knows only term 1. The first answer is
    // therefore sent as "c-1", terms 17 and -5 as "local:" plus their number, and the answer
    // without a term as an empty word.
    const auto change = LessonsSyncMapper::changeFor(s, 17, {{1, "c-1"}});
    EXPECT_EQ(change.clientId, "lesson-1");
    // The session has never received an id from the backend, so the change carries only the client
    // id.
    EXPECT_EQ(change.id, std::nullopt);
    EXPECT_EQ(change.status, "partial");
    ASSERT_EQ(change.answers.size(), 4u);
    EXPECT_EQ(change.answers[0].word, "c-1");
    // This answer has no outcome of its own, so the text comes from wasRemembered. The third
    // answer does have one, and it is sent as "almost".
    EXPECT_EQ(change.answers[0].outcome, "remember");
    EXPECT_EQ(change.answers[1].word, "local:17");
    EXPECT_EQ(change.answers[1].outcome, "dontRemember");
    EXPECT_EQ(change.answers[1].cardType, "typingMode");
    EXPECT_EQ(change.answers[2].word, "local:-5");
    EXPECT_EQ(change.answers[2].outcome, "almost");
    EXPECT_EQ(change.answers[3].word, "");
    EXPECT_TRUE(change.answers[3].notScheduled);
}

TEST_F(LessonsSyncMapperTest, UpdateTakesTheBackendLessonAndSkipsOneWithoutItsTimes) {
    const auto course = LearningCourse::fromCodes("es", "en", QString("u1"));
    FlashcardsSession s = FlashcardsSession::create("es_en", {.course = course, .totalWordsOnSessionStart = 30});
    s.userId = "u1";
    s.syncPending = true;
    const Instant start = Instant::fromMillis(1'000);
    const UserLesson lesson{
        .id = 7, .clientId = "lesson-1", .learningCourseId = 17, .startedAt = start,
        .lastActivityAt = start.addSeconds(60), .plannedWords = 10, .wordsAtStart = 99, .status = "finished",
        .answers = {UserLessonAnswer{.word = "c-1", .outcome = "remember", .answeredAt = start, .cardType = "oneOfFourTerm",
                                     .notScheduled = true},
                    UserLessonAnswer{.word = "abc", .outcome = "weird", .cardType = "cardOfTheFuture", .notScheduled = true},
                    UserLessonAnswer{.outcome = "dontRemember"}}};
    // The map now leads the other way, from sync id to local term id, and knows only "c-1".
    ASSERT_TRUE(LessonsSyncMapper::update(s, lesson, {{"c-1", 4}}));
    EXPECT_EQ(s.sessionStartedAt, start);
    EXPECT_EQ(s.completionStatus, SessionCompletionStatus::inProgress);  // "finished" names no status
    // The lesson says 99, but the count the session already had is kept.
    EXPECT_EQ(s.totalWordsOnSessionStart, 30);
    EXPECT_EQ(s.userId, "u1");
    EXPECT_EQ(s.syncId, "lesson-1");
    EXPECT_EQ(s.remoteId, 7);
    // The session was waiting to be sent; taking over the backend's state clears that mark.
    EXPECT_EQ(s.syncPending, false);
    ASSERT_EQ(s.wordStats.size(), 3u);
    EXPECT_EQ(s.wordStats[0].wordIsarId, 4);
    EXPECT_EQ(s.wordStats[0].notScheduled, true);
    EXPECT_EQ(s.wordStats[0].cardType, RepetitionWordCardType::oneOfFourTerm);
    EXPECT_EQ(s.wordStats[1].wordIsarId, -440920332);  // no local term yet: a stand-in
    // The outcome "weird" is unknown. It reads as remembered with no outcome stored, while the
    // plain "dontRemember" of the third answer reads as not remembered.
    EXPECT_TRUE(s.wordStats[1].wasRemembered);
    EXPECT_EQ(s.wordStats[1].outcome, std::nullopt);
    EXPECT_EQ(s.wordStats[1].cardType, std::nullopt);
    EXPECT_EQ(s.wordStats[1].notScheduled, std::nullopt);  // no answer time: no schedule flag
    EXPECT_EQ(s.wordStats[2].wordIsarId, std::nullopt);
    EXPECT_FALSE(s.wordStats[2].wasRemembered);

    // The stand-in resolves once the term arrives.
    EXPECT_TRUE(LessonsSyncMapper::findsMissingWords(s, lesson, {{"c-1", 4}, {"abc", 8}}));
    // With the map used for the update "abc" is still unknown, so another update would gain
    // nothing.
    EXPECT_FALSE(LessonsSyncMapper::findsMissingWords(s, lesson, {{"c-1", 4}}));

    // Without its start or last activity the lesson cannot be placed in time.
    UserLesson noStart = lesson;
    noStart.startedAt.reset();
    UserLesson noActivity = lesson;
    noActivity.lastActivityAt.reset();
    // Each copy lacks one of the two times. The update must refuse before it writes anything, so
    // the whole session is compared and not just its times.
    for (const UserLesson& broken : {noStart, noActivity}) {
        FlashcardsSession kept = s;
        EXPECT_FALSE(LessonsSyncMapper::update(kept, broken, {}));
        EXPECT_EQ(kept, s);
    }
}

}  // namespace
}  // namespace tavirol::test
