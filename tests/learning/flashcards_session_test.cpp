// The lesson record: entries, closing, derived figures, treats, and a round trip through a
// real database file.
#include "shared/models/flashcards_session.h"
#include "shared/models/flashcards_session_treats.h"

#include "base/time/clock.h"
#include "main/isar_collections.h"
#include "support/signed_in_user.h"
#include "support/temp_dir_fixture.h"

#include <gtest/gtest.h>

namespace tavirol {
namespace {

using Outcome = LearningSessionWordOutcome;
using Status = SessionCompletionStatus;

// Follows a FlashcardsSession from creation through recorded answers to closing, then checks the
// figures and treats worked out from lessons and the stored copy in a database file. The helpers
// build a term from an id and a repetition history and record an answer for it. Times come from a
// manual clock shared through the pod, so they change only when a test advances it. Answers have
// to be recorded before endSession, because the closing status depends on them.
class FlashcardsSessionTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // The time has a part finer than a millisecond, 123,456 microseconds past the second, so
        // storage with less precision would show up in the round trip.
        clock_ = std::make_shared<ManualClock>(Instant::fromMicros(1'750'000'000'123'456LL));
        clockPod.overrideWith(clock_);
    }

    // An empty history makes the term new. The two dates are set even then, so a missing date in
    // an entry is the doing of the recording code, not of this helper.
    static WordIsar word(std::int64_t id, QString history = {}) {
        WordIsar w;
        w.id = id;
        w.repetitions = std::move(history);
        w.lastRepetitionDate = Instant::fromMicros(1'000'000);
        w.nextRepetitionDate = Instant::fromMicros(2'000'000);
        return w;
    }
    // The values are the answer time, the card type, the response time in milliseconds and the
    // notScheduled flag. The clock is read at each call, so advance it first if an answer should
    // come later.
    AnswerDetails details(RepetitionWordCardType type = RepetitionWordCardType::originFirst) const {
        return {clock_->now(), type, 1234, false};
    }
    // The default history of one answer makes the term a known one; pass an empty string for a new
    // term.
    void answer(FlashcardsSession& s, std::int64_t id, Outcome o, QString history = QStringLiteral("1")) {
        s.recordTermOutcome(word(id, history), o, details());
    }

    std::shared_ptr<ManualClock> clock_;
};

TEST_F(FlashcardsSessionTest, CreationAndUser) {
    auto s = FlashcardsSession::create(QStringLiteral("en-US_es-ES"), {.plannedWordsCount = 10, .totalWordsOnSessionStart = 40});
    // The session has no id of its own until it is put into a collection.
    EXPECT_EQ(s.id, isar::kAutoIncrement);
    EXPECT_EQ(s.userId, QStringLiteral("Unknown"));
    EXPECT_EQ(s.completionStatus, Status::inProgress);
    EXPECT_EQ(s.sessionStartedAt, clock_->now());
    EXPECT_EQ(s.sessionUpdatedAt, clock_->now());
    EXPECT_FALSE(s.completedAt.has_value());
    // offsetFromUtc gives seconds, so two hours ahead of UTC is 7200 / 60 = 120. The offset is
    // taken at the clock's own moment, since it can change with daylight saving time.
    EXPECT_EQ(s.timeZoneOffsetMinutes, clock_->now().toLocal().offsetFromUtc() / 60);
    EXPECT_EQ(s.plannedWordsCount, 10);
    EXPECT_EQ(s.totalWordsOnSessionStart, 40);

    test::signIn(QStringLiteral("uid-1"));
    EXPECT_EQ(FlashcardsSession::create(QStringLiteral("x")).userId, QStringLiteral("uid-1"));
    // After signing out the id must fall back at once, which shows that it is looked up at each
    // call and not kept from the first one.
    test::signOut();
    EXPECT_EQ(FlashcardsSession::resolveUserId(), QStringLiteral("Unknown"));
    // signed in again under another account: the new one counts
    test::signIn(QStringLiteral("uid-2"));
    EXPECT_EQ(FlashcardsSession::resolveUserId(), QStringLiteral("uid-2"));
}

TEST_F(FlashcardsSessionTest, EntriesKeepTheTermBeforeTheAnswer) {
    auto s = FlashcardsSession::create(QStringLiteral("p"));
    // Moves time away from the creation time; otherwise the sessionUpdatedAt check at the end
    // would pass even if recording never touched it.
    clock_->advanceSeconds(30);
    s.recordTermOutcome(word(1, QStringLiteral("10")), Outcome::almost,
                        {clock_->now(), RepetitionWordCardType::typingMode, 800, true});
    s.recordTermOutcome(word(2), Outcome::dontRemember, details());
    ASSERT_EQ(s.wordStats.size(), 2u);
    const auto& known = s.wordStats[0];
    EXPECT_EQ(known.wordIsarId, 1);
    EXPECT_FALSE(known.isNewWord);
    // An almost outcome counts as remembered.
    EXPECT_TRUE(known.wasRemembered);
    EXPECT_EQ(known.outcome, Outcome::almost);
    EXPECT_EQ(known.cardType, RepetitionWordCardType::typingMode);
    EXPECT_EQ(known.responseMs, 800);
    EXPECT_EQ(known.notScheduled, true);
    EXPECT_EQ(known.lastReviewAt, Instant::fromMicros(1'000'000));
    EXPECT_EQ(known.dueAt, Instant::fromMicros(2'000'000));
    const auto& fresh = s.wordStats[1];
    EXPECT_TRUE(fresh.isNewWord);
    EXPECT_FALSE(fresh.wasRemembered);
    // The term passed in does have both dates, but for a new one they are left out of the entry.
    EXPECT_FALSE(fresh.lastReviewAt || fresh.dueAt);
    EXPECT_EQ(s.sessionUpdatedAt, clock_->now());

    // An entry made from a term alone has no answer behind it, so the outcome and the answer time
    // stay empty.
    const auto bare = WordFlashcardsSessionStats::fromWordIsar(word(5));
    EXPECT_EQ(bare.wordIsarId, 5);
    EXPECT_TRUE(bare.isNewWord);
    EXPECT_FALSE(bare.wasRemembered || bare.outcome || bare.answeredAt);
}

TEST_F(FlashcardsSessionTest, ClosingStatus) {
    // The status compares different terms answered with the planned count. Twelve answers that
    // repeat 3 and 4 cover 10 terms and complete the lesson; eleven answers to term 1 cover one
    // and leave it partial. No answers means abandoned, and with nothing planned a single answer
    // is enough, since 1 is at least 0.
    const struct { std::int64_t planned; std::vector<std::int64_t> answered; Status status; } cases[] = {
        {10, {}, Status::abandoned},
        {10, {1, 2, 3, 4, 5, 6, 7}, Status::partial},
        {10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 3, 4}, Status::completed},
        {10, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, Status::partial},
        {0, {4}, Status::completed},
    };
    for (const auto& c : cases) {
        auto s = FlashcardsSession::create(QStringLiteral("p"), {.plannedWordsCount = c.planned});
        for (auto id : c.answered) answer(s, id, Outcome::remember);
        // Separates the closing time from the last answer, so completedAt cannot pass by holding
        // an older time.
        clock_->advanceSeconds(5);
        s.endSession();
        EXPECT_EQ(s.completionStatus, c.status) << c.answered.size();
        EXPECT_EQ(s.completedAt, clock_->now());
        EXPECT_EQ(s.sessionUpdatedAt, clock_->now());
    }
}

TEST_F(FlashcardsSessionTest, DerivedFigures) {
    auto empty = FlashcardsSession::create(QStringLiteral("p"));
    // With no entries there is nothing to divide by, and the accuracy is defined as 100.
    EXPECT_EQ(FlashcardsSessionX::learningAccuracy(empty), 100.0);
    EXPECT_EQ(FlashcardsSessionX::totalUniqueTerms(empty), 0);
    EXPECT_EQ(FlashcardsSessionX::totalKnownTerms(empty), 0);

    auto s = FlashcardsSession::create(QStringLiteral("p"));
    answer(s, 1, Outcome::dontRemember, QString());  // new, later remembered
    answer(s, 2, Outcome::almost);
    answer(s, 3, Outcome::dontRemember);
    answer(s, 1, Outcome::remember);
    answer(s, 2, Outcome::dontRemember);  // the earlier, better outcome stays
    // Entries are grouped by term in order of first answer, and the best outcome wins whatever the
    // order. Term 1 goes from dontRemember to remember, term 2 stays almost, and term 3 has a
    // single dontRemember.
    const auto merged = FlashcardsSessionX::mergedWordStatsByWordId(s);
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_EQ(merged[0].wordIsarId, 1);
    EXPECT_EQ(merged[0].outcome, Outcome::remember);
    // The second answer for term 1 was recorded with a non-empty history, so the merged entry must
    // keep the new mark of the first.
    EXPECT_TRUE(merged[0].isNewWord);
    EXPECT_FALSE(merged[0].answeredAt.has_value());  // merged entries keep only the id and outcome
    EXPECT_EQ(merged[1].outcome, Outcome::almost);
    EXPECT_EQ(merged[2], s.wordStats[2]);  // a single answer stands unchanged

    // Works on the merged outcomes: terms 1 and 2 were each missed once but did better in another
    // answer, so only 3 remains.
    const auto missed = FlashcardsSessionX::uniqueMissedTerms(s);
    ASSERT_EQ(missed.size(), 1u);
    EXPECT_EQ(missed[0].wordIsarId, 3);
    // Remember and almost both count as known, here terms 1 and 2.
    EXPECT_EQ(FlashcardsSessionX::totalKnownTerms(s), 2);
    EXPECT_EQ(FlashcardsSessionX::totalNewTerms(s), 1);
    EXPECT_EQ(FlashcardsSessionX::totalUniqueTerms(s), 3);
    EXPECT_EQ(FlashcardsSessionX::learningAccuracy(s), 50.0);  // (1 + 0.5 + 0) / 3

    auto two = FlashcardsSession::create(QStringLiteral("p"));
    answer(two, 1, Outcome::almost);
    answer(two, 2, Outcome::dontRemember);
    // One almost and one miss give (0.5 + 0) / 2, or 25 percent.
    EXPECT_EQ(FlashcardsSessionX::learningAccuracy(two), 25.0);

    // Older entries without an outcome read it from wasRemembered; a missing id is a key too.
    FlashcardsSession old;
    WordFlashcardsSessionStats e;
    e.wasRemembered = true;
    old.wordStats = {e, e};
    // Both entries lack an id and so share one key, which makes them one term.
    EXPECT_EQ(FlashcardsSessionX::totalUniqueTerms(old), 1);
    EXPECT_EQ(FlashcardsSessionX::learnedWords(old).front().resolvedOutcome(), Outcome::remember);
    EXPECT_EQ(FlashcardsSessionX::learningAccuracy(old), 100.0);
}

TEST_F(FlashcardsSessionTest, TreatSummaryAndTally) {
    RepetitionAction swipe;
    swipe.outcome = Outcome::remember;
    swipe.event = LearningSessionAnswerEvent::swipeCorrect;
    RepetitionAction typing = swipe;
    typing.event = LearningSessionAnswerEvent::typingCorrect;
    RepetitionAction pairsAllRight;
    pairsAllRight.type = RepetitionActionType::match;
    pairsAllRight.cardType = RepetitionWordCardType::matchPairs;
    // A match action has no single outcome; it is counted through this list, one outcome for each
    // pair.
    pairsAllRight.matchPairsOutcomes = std::vector<Outcome>(5, Outcome::remember);
    RepetitionAction pairsOneAlmost = pairsAllRight;
    pairsOneAlmost.matchPairsOutcomes[2] = Outcome::almost;
    RepetitionAction noOutcome;  // skipped
    // Four actions have an outcome and count as answers. Two count as correct: the typing answer
    // and the card with all pairs right. The swipe adds an answer but no correct one, and a single
    // almost among the pairs is enough to lose the correct mark.
    const auto summary = SessionTreatSummary::fromActions({swipe, typing, pairsAllRight, pairsOneAlmost, noOutcome},
                                                          Status::completed);
    EXPECT_EQ(summary, (SessionTreatSummary{4, 2, true}));
    EXPECT_FALSE(SessionTreatSummary::fromActions({}, Status::partial).completed);

    struct Award { QString rule; std::int64_t amount; };
    TreatsAmounts amounts;
    amounts.answer = 1;
    amounts.objectiveCorrect = 2;
    amounts.packFinished = 10;
    // Both counts are cut to 500. The treats come to 500 x 1 + 500 x 2 + 10 for the finished pack,
    // 1510 in all; the session award is 1000, so 510 are withheld.
    const auto capped = SessionTreatsTally::fromAwards(SessionTreatSummary{600, 520, true},
                                                       std::vector<Award>{{QStringLiteral("session"), 1000}}, amounts);
    EXPECT_EQ(capped.answers, 500);
    EXPECT_EQ(capped.correctAnswers, 500);
    EXPECT_EQ(capped.answerTreats, 500);
    EXPECT_EQ(capped.correctTreats, 1000);
    EXPECT_EQ(capped.packFinishedTreats, 10);
    EXPECT_EQ(capped.withheldTreats, 510);

    // The lesson is not completed, so the pack's 10 is not expected. The daily_study award has its
    // own figure and does not reduce the withheld amount, and the 99 under an unknown rule enters
    // neither figure.
    const auto partlyCapped = SessionTreatsTally::fromAwards(
        SessionTreatSummary{10, 4, false},
        std::vector<Award>{{QStringLiteral("session"), 12}, {QStringLiteral("daily_study"), 10}, {QStringLiteral("other"), 99}},
        amounts);
    EXPECT_EQ(partlyCapped.withheldTreats, 6);  // 10 + 8 - 12
    EXPECT_EQ(partlyCapped.dailyStudyTreats, 10);
    EXPECT_FALSE(partlyCapped.isEmpty());

    // Three answers earn 3 treats and no award covers them. Withheld treats alone still leave the
    // tally empty.
    const auto allWithheld = SessionTreatsTally::fromAwards(SessionTreatSummary{3, 0, false}, std::vector<Award>{}, amounts);
    EXPECT_EQ(allWithheld.withheldTreats, 3);
    EXPECT_TRUE(allWithheld.isEmpty());
}

TEST_F(FlashcardsSessionTest, RoundTripThroughDatabaseFile) {
    auto db = isar::Isar::open({.directory = tempPath(),
                                .name = "isar_db",
                                .schemas = {&LearningCourse::isarSchema(), &FlashcardsSession::isarSchema()}});
    auto sessions = db->collection<FlashcardsSession>();

    test::signIn(QStringLiteral("uid-7"));
    auto s = FlashcardsSession::create(QStringLiteral("en-US_es-ES"), {.plannedWordsCount = 3, .totalWordsOnSessionStart = 50});
    s.recordTermOutcome(word(11, QStringLiteral("1")), Outcome::remember,
                        {clock_->now(), RepetitionWordCardType::oneOfFourTerm, 4321, false});
    // This entry has no response time while the first has one, so the file must keep both an empty
    // and a filled optional.
    s.recordTermOutcome(word(12), Outcome::dontRemember, {clock_->now(), RepetitionWordCardType::matchPairs, std::nullopt, true});
    s.endSession();
    // These fields get values other than their defaults, so one lost in writing or reading makes
    // the comparison fail.
    s.syncId = QStringLiteral("sync-1");
    s.syncPending = true;
    s.remoteId = 99;

    // The put writes the new id back into s, and the read after reopening depends on it.
    db->writeTxn([&] { sessions.put(s); });
    ASSERT_NE(s.id, isar::kAutoIncrement);
    // Gives up this handle before the second open, so the record has to come from the file. The
    // sessions collection belongs to this instance and is not used after this line.
    db.reset();

    auto reopened = isar::Isar::open({.directory = tempPath(),
                                      .name = "isar_db",
                                      .schemas = {&LearningCourse::isarSchema(), &FlashcardsSession::isarSchema()}});
    auto again = reopened->collection<FlashcardsSession>();
    const auto loaded = again.get(s.id);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(*loaded, s) << loaded->toString().toStdString() << "\n" << s.toString().toStdString();

    const auto byUser = again.filter(FlashcardsSessionQuery::userIdEqualTo(QStringLiteral("uid-7"))).findAll();
    EXPECT_EQ(byUser.size(), 1u);
    // The property query gives one list for each session: the outer size is 1 although the list
    // inside has two entries.
    const auto lists = FlashcardsSessionQuery::wordStatsProperty(again.where());
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0], s.wordStats);
}

TEST_F(FlashcardsSessionTest, ThirdCollectionOfTheDatabase) {
    const auto collections = isarCollections();
    // Must hold before index 2 is read; further collections may follow the third.
    ASSERT_GE(collections.size(), 3u);
    // Compares addresses, so isarSchema has to return the same object at each call.
    EXPECT_EQ(collections[2], &FlashcardsSession::isarSchema());
}

TEST_F(FlashcardsSessionTest, StoredValuesThatCannotBeRead) {
    WordFlashcardsSessionStats e;
    // One unreadable field does not spoil the others. Unknown card type and outcome names become
    // empty, a string in place of a bool and an absent wasRemembered become false, while the id
    // and the time are still read.
    from_json(isar::Json::parse(R"({"cardType": "flipCard", "outcome": "perfect", "isNewWord": "yes",
                                    "wordIsarId": 5, "answeredAt": 17})"),
              e);
    EXPECT_FALSE(e.cardType.has_value());
    EXPECT_FALSE(e.outcome.has_value());
    EXPECT_FALSE(e.isNewWord);
    EXPECT_FALSE(e.wasRemembered);
    EXPECT_EQ(e.wordIsarId, 5);
    EXPECT_EQ(e.answeredAt, Instant::fromMicros(17));
    // An unknown status name is treated like a missing one, so such a record loads as still in
    // progress.
    EXPECT_EQ(SessionCompletionStatuses::fromStored(QStringLiteral("finished")), Status::inProgress);
    EXPECT_EQ(SessionCompletionStatuses::fromStored(std::nullopt), Status::inProgress);
    EXPECT_EQ(SessionCompletionStatuses::toString(Status::partial), QStringLiteral("SessionCompletionStatus.partial"));
    EXPECT_EQ(LearningSessionWordOutcomes::toString(Outcome::almost), QStringLiteral("LearningSessionWordOutcome.almost"));
}

}  // namespace
}  // namespace tavirol
