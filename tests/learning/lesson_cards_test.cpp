// Lesson cards, answer actions, match-pairs outcomes and lesson milestones.
#include "shared/managers/learning_session_milestone.h"
#include "shared/managers/repetition_action.h"

#include <gtest/gtest.h>

namespace tavirol {
namespace {

using Event = LearningSessionAnswerEvent;
using Outcome = LearningSessionWordOutcome;
using Type = RepetitionWordCardType;

// Checks the lesson rules that need no screen, storage or clock. Terms go into cards; an action
// takes over a card's parts with an event and progress snapshots, and can build an equivalent card
// again. The outcomes of a match-pairs card are reduced to one event, and events drive the
// milestone count. The tracker itself keeps nothing between calls, so its caller has to carry the
// running count and the set of milestones already reached.
WordRef term(std::int64_t id) {
    auto w = std::make_shared<WordIsar>();
    w->id = id;
    w->text = QStringLiteral("t%1").arg(id);
    w->translation = QStringLiteral("tr%1").arg(id);
    return w;
}

// The ids run on from firstId, so terms(5, 10) gives 10 to 14. Every call makes new term objects;
// comparing a card's words with the list it was given thus checks that the card kept those very
// terms.
std::vector<WordRef> terms(int n, int firstId = 1) {
    std::vector<WordRef> out;
    for (int i = 0; i < n; ++i) out.push_back(term(firstId + i));
    return out;
}

TEST(LessonCardsTest, CardTypesKeepTheirIndexNamesAndWeights) {
    // The index column pins the order of the enum values and the name column the stored spelling,
    // so a reordered or renamed type fails here. Basic is true for exactly the four types that
    // carry a single term.
    const struct { Type type; int index; const char* name; double weight; bool basic; } cases[] = {
        {Type::matchPairs, 0, "matchPairs", 0.0, false},
        {Type::soundOnly, 1, "soundOnly", 0.2, true},
        {Type::translationFirst, 2, "translationFirst", 0.3, true},
        {Type::originFirst, 3, "originFirst", 0.5, true},
        {Type::oneOfFourTranslation, 4, "oneOfFourTranslation", 0.15, false},
        {Type::oneOfFourTerm, 5, "oneOfFourTerm", 0.15, false},
        {Type::typingMode, 6, "typingMode", 0.15, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<int>(c.type), c.index);
        EXPECT_EQ(RepetitionWordCardTypes::toStored(c.type), QString::fromUtf8(c.name));
        EXPECT_EQ(RepetitionWordCardTypes::fromStored(QString::fromUtf8(c.name)), c.type);
        EXPECT_DOUBLE_EQ(RepetitionWordCardTypes::weight(c.type), c.weight);
        EXPECT_EQ(RepetitionWordCardTypes::isBasic(c.type), c.basic);
    }
    // Stored names are matched by exact case, so a capital first letter gives no type.
    EXPECT_EQ(RepetitionWordCardTypes::fromStored(QStringLiteral("OriginFirst")), std::nullopt);
}

TEST(LessonCardsTest, RebuiltCardsFromActions) {
    const auto four = terms(4);
    const auto five = terms(5, 10);
    const WordRef one = term(42);

    for (Type t : RepetitionWordCardTypes::kAll) {
        // Match-pairs and one-of-four cards are built from a list with no single term; the others
        // get a single term and no list.
        const bool multi = t == Type::matchPairs || RepetitionWordCardTypes::isOneOfFour(t);
        const auto& list = t == Type::matchPairs ? five : four;
        const CardRef card = RepetitionWordCard::fromData(t, multi ? nullptr : one,
                                                          multi ? std::optional(list) : std::nullopt);
        ASSERT_TRUE(card);
        EXPECT_EQ(card->type(), t);
        EXPECT_EQ(card->isMatchPairs(), t == Type::matchPairs);
        EXPECT_EQ(card->isOneOfFour(), RepetitionWordCardTypes::isOneOfFour(t));
        if (t == Type::matchPairs) {
            // No pair is the question on this card, so there is no single term to return.
            EXPECT_EQ(card->word(), nullptr);
            EXPECT_EQ(card->words(), five);
        } else if (multi) {
            EXPECT_EQ(card->word(), four.front());  // the question term stays first
            EXPECT_EQ(card->words(), four);
        } else {
            EXPECT_EQ(card->word(), one);
            EXPECT_EQ(card->words(), std::nullopt);
        }
    }

    // An origin-first card may lack its term and never carries the onboarding term again.
    const auto origin = RepetitionWordCard::fromData(Type::originFirst, nullptr, std::nullopt);
    EXPECT_EQ(origin->word(), nullptr);
    // The cast relies on fromData having built an OriginFirstCard for this type.
    EXPECT_FALSE(static_cast<const OriginFirstCard&>(*origin).onboardingTerm().has_value());
    // Unlike an origin-first card, these two cannot exist without their term, so building them
    // fails at once.
    EXPECT_THROW(RepetitionWordCard::fromData(Type::typingMode, nullptr, std::nullopt), std::invalid_argument);
    EXPECT_THROW(RepetitionWordCard::fromData(Type::soundOnly, nullptr, std::nullopt), std::invalid_argument);
}

TEST(LessonCardsTest, ActionsCarryTheCardAndRebuildIt) {
    const auto four = terms(4);
    OneOfFourTermCard card(four);
    std::vector<WordProgressSnapshot> snaps{WordProgressSnapshot::fromWord(*four[0])};
    // The function chosen sets both the action type and the outcome, while the event is passed in
    // separately.
    const auto remember = RepetitionAction::rememberCard(card, Event::oneOfFourCorrect, snaps);
    EXPECT_EQ(remember.type, RepetitionActionType::remember);
    EXPECT_EQ(remember.outcome, Outcome::remember);
    EXPECT_EQ(remember.cardType, Type::oneOfFourTerm);
    EXPECT_EQ(remember.word, four[0]);
    EXPECT_EQ(remember.words, four);
    EXPECT_TRUE(remember.matchPairsOutcomes.empty());
    EXPECT_EQ(remember.snapshots, snaps);
    const CardRef rebuilt = remember.toCard();
    // The action holds the card's parts and not the card, so it can rebuild one after the first is
    // gone.
    EXPECT_NE(rebuilt.get(), &card);  // a new card object
    EXPECT_EQ(rebuilt->word(), four[0]);

    const WordRef w = term(7);
    SoundOnlyCard sound(w);
    const auto almost = RepetitionAction::almostCard(sound, Event::ignored, {});
    EXPECT_EQ(almost.type, RepetitionActionType::almost);
    EXPECT_EQ(almost.outcome, Outcome::almost);
    // A single-term card has no word list, which the action records as an empty one.
    EXPECT_TRUE(almost.words.empty());
    const auto miss = RepetitionAction::dontRememberCard(sound, Event::swipeIncorrect, {});
    EXPECT_EQ(miss.type, RepetitionActionType::dontRemember);
    EXPECT_EQ(miss.outcome, Outcome::dontRemember);
    EXPECT_EQ(miss.toCard()->type(), Type::soundOnly);
}

TEST(LessonCardsTest, SnapshotRestoresWhatAnAnswerChanges) {
    WordIsar w;
    w.id = 3;
    w.repetitions = QStringLiteral("10");
    w.lastRepetitionDate = Instant::fromMicros(100);
    w.nextRepetitionDate = Instant::fromMicros(200);
    // Has to be taken before the answer changes the term; a later snapshot would only restore the
    // new values.
    const auto snap = WordProgressSnapshot::fromWord(w);
    w.repetitions += u'1';
    w.lastRepetitionDate = Instant::fromMicros(300);
    w.nextRepetitionDate = Instant::fromMicros(400);
    w.memoryStability = 2.0;
    w.memoryDifficulty = 3.0;
    // Changed after the snapshot on purpose: restore must put back the progress fields and leave
    // the text alone.
    w.text = QStringLiteral("kept");
    snap.restore(w);
    EXPECT_EQ(w.repetitions, QStringLiteral("10"));
    EXPECT_EQ(w.lastRepetitionDate, Instant::fromMicros(100));
    EXPECT_EQ(w.nextRepetitionDate, Instant::fromMicros(200));
    // Both values were unset when the snapshot was taken, so restoring has to clear them and not
    // just skip them.
    EXPECT_FALSE(w.memoryStability || w.memoryDifficulty);
    EXPECT_EQ(w.text, QStringLiteral("kept"));

    EXPECT_EQ(AnswerDetails::responseMsBetween(std::nullopt, Instant::fromMicros(5)), std::nullopt);
    // An end before the start gives no response time instead of a negative one.
    EXPECT_EQ(AnswerDetails::responseMsBetween(Instant::fromMicros(2000), Instant::fromMicros(1000)), std::nullopt);
    // Parts of a millisecond are dropped: 2999 microseconds become 2.
    EXPECT_EQ(AnswerDetails::responseMsBetween(Instant::fromMicros(0), Instant::fromMicros(2999)), 2);
    EXPECT_EQ(AnswerDetails::responseMsBetween(Instant::fromMicros(0), Instant{}.addSeconds(300)), 300000);
    // Five minutes exactly still counts, one microsecond more does not. The limit must be tested
    // before rounding down, since 300,000,001 microseconds would otherwise also become 300000 ms.
    EXPECT_EQ(AnswerDetails::responseMsBetween(Instant::fromMicros(0), Instant{}.addSeconds(300).addMicros(1)),
              std::nullopt);
}

TEST(LessonCardsTest, MatchPairsOutcomesAndEvents) {
    const auto five = terms(5);
    // A mistake for a term that is not on the card changes nothing.
    auto outcomes = RepetitionActions::resolveMatchPairsOutcomes(five, {{99, 1}});
    EXPECT_EQ(outcomes, std::vector<Outcome>(5, Outcome::remember));
    EXPECT_EQ(RepetitionActions::sessionEventForOutcomes(outcomes), Event::swipeCorrect);

    // Outcomes follow the order of the terms, not of the mistakes. Term 2 has one mistake and
    // becomes almost; term 4 is listed with zero and stays remembered, just like the terms not
    // listed.
    outcomes = RepetitionActions::resolveMatchPairsOutcomes(five, {{2, 1}, {4, 0}});
    EXPECT_EQ(outcomes, (std::vector<Outcome>{Outcome::remember, Outcome::almost, Outcome::remember,
                                              Outcome::remember, Outcome::remember}));
    EXPECT_EQ(RepetitionActions::sessionEventForOutcomes(outcomes), Event::ignored);

    // Two mistakes make a term not remembered, and one such term decides the event for the whole
    // card, even beside an almost.
    outcomes = RepetitionActions::resolveMatchPairsOutcomes(five, {{1, 1}, {5, 2}});
    EXPECT_EQ(outcomes.front(), Outcome::almost);
    EXPECT_EQ(outcomes.back(), Outcome::dontRemember);
    EXPECT_EQ(RepetitionActions::sessionEventForOutcomes(outcomes), Event::swipeIncorrect);
    // An empty list must not pass as all remembered, so it gives the ignored event and not a
    // correct one.
    EXPECT_EQ(RepetitionActions::sessionEventForOutcomes({}), Event::ignored);
}

// ---- milestones ----

struct MilestoneRun {
    LearningSessionMilestoneConfig config;
    int count = 0;
    std::set<int> reached;
    // Keeps each raised milestone in order, with any repeats, so a milestone raised twice is
    // visible here though the set would hide it.
    std::vector<int> raised;

    void answer(Event e) {
        // The tracker gets the current count and the reached set and returns the new count, with a
        // milestone if one was hit. Both must be stored before the next answer.
        const auto p = LearningSessionMilestoneTracker::apply(config, count, e, reached);
        count = p.consecutiveCorrectCount;
        if (p.milestone) {
            // Without this the tracker would raise the same count again once a broken run has been
            // built up anew.
            reached.insert(p.milestone->count);
            raised.push_back(p.milestone->count);
        }
    }
    void answer(Event e, int times) {
        for (int i = 0; i < times; ++i) answer(e);
    }
};

LearningSessionMilestoneConfig enabledConfig(int step = 5,
                                             LearningRegularSwipeFailurePolicy p = LearningRegularSwipeFailurePolicy::leftBreaks) {
    return {true, step, p};
}

TEST(LessonMilestonesTest, DisabledNeverRaises) {
    MilestoneRun run{LearningSessionMilestoneConfig{}};
    // With a step of 5, twelve correct answers would pass both 5 and 10; while disabled, even the
    // count stays at 0.
    run.answer(Event::swipeCorrect, 12);
    EXPECT_EQ(run.count, 0);
    EXPECT_TRUE(run.raised.empty());
    EXPECT_EQ(LearningSessionMilestoneTracker::calculateConsecutiveCorrectCount({}, {Event::swipeCorrect}), 0);
}

TEST(LessonMilestonesTest, LeftBreaksAndEachCountOnce) {
    MilestoneRun run{enabledConfig()};
    run.answer(Event::swipeCorrect, 5);
    EXPECT_EQ(run.raised, std::vector<int>{5});
    run.answer(Event::swipeIncorrect);
    EXPECT_EQ(run.count, 0);
    run.answer(Event::typingCorrect, 5);  // 5 again: already reached
    EXPECT_EQ(run.raised, std::vector<int>{5});
    // No mistake came since the typing answers, so the count goes on from 5 to 10. Correct answers
    // of different kinds add to the same run.
    run.answer(Event::oneOfFourCorrect, 5);
    EXPECT_EQ(run.raised, (std::vector<int>{5, 10}));
    run.answer(Event::typingIncorrect);
    EXPECT_EQ(run.count, 0);
}

TEST(LessonMilestonesTest, IgnoreLeftSwipeAndIgnoredEvents) {
    MilestoneRun run{enabledConfig(5, LearningRegularSwipeFailurePolicy::ignoreLeftSwipe)};
    run.answer(Event::swipeCorrect, 2);
    // Under this policy a wrong swipe neither adds nor resets: the count stays at 2, reaches 4
    // with the next two answers, and the fifth correct one raises the milestone.
    run.answer(Event::swipeIncorrect);
    run.answer(Event::swipeCorrect, 2);
    EXPECT_TRUE(run.raised.empty());
    run.answer(Event::swipeCorrect);
    EXPECT_EQ(run.raised, std::vector<int>{5});

    MilestoneRun other{enabledConfig()};
    other.answer(Event::swipeCorrect, 2);
    other.answer(Event::ignored);  // one-of-four after exactly one mistake
    EXPECT_EQ(other.count, 2);
    // Unlike the ignored event, a wrong one-of-four answer ends the run.
    other.answer(Event::oneOfFourIncorrect);
    EXPECT_EQ(other.count, 0);
}

TEST(LessonMilestonesTest, UndoRecountKeepsReachedCounts) {
    MilestoneRun run{enabledConfig(3)};
    std::vector<Event> events(3, Event::swipeCorrect);
    for (auto e : events) run.answer(e);
    EXPECT_EQ(run.raised, std::vector<int>{3});
    events.pop_back();  // undo of the answer that raised it
    // Recounts from the events left after the undo, which gives 2. The reached set is deliberately
    // not rolled back, so returning to 3 is silent and the next milestone is 6.
    run.count = LearningSessionMilestoneTracker::calculateConsecutiveCorrectCount(run.config, events);
    EXPECT_EQ(run.count, 2);
    run.answer(Event::swipeCorrect);
    EXPECT_EQ(run.raised, std::vector<int>{3});  // not raised a second time
    run.answer(Event::swipeCorrect, 3);
    EXPECT_EQ(run.raised, (std::vector<int>{3, 6}));
}

TEST(LessonMilestonesTest, ConfigFromJson) {
    using Policy = LearningRegularSwipeFailurePolicy;
    const LearningSessionMilestoneConfig defaults;
    EXPECT_EQ(LearningSessionMilestoneConfig::fromJson(std::nullopt), defaults);
    EXPECT_EQ(LearningSessionMilestoneConfig::fromJson(Json::object()), defaults);
    EXPECT_EQ(defaults, (LearningSessionMilestoneConfig{false, 5, Policy::leftBreaks}));

    // Each field falls back by itself. A step of zero or less becomes 5, a policy name must match
    // in exact case or leftBreaks applies, null counts as missing, and unknown keys are passed
    // over.
    const struct { const char* json; LearningSessionMilestoneConfig expected; } cases[] = {
        {R"({"enabled": true, "milestone_step": 3})", {true, 3, Policy::leftBreaks}},
        {R"({"milestone_step": 0})", {false, 5, Policy::leftBreaks}},
        {R"({"milestone_step": -3})", {false, 5, Policy::leftBreaks}},
        {R"({"regular_swipe_failure_policy": "ignore_left_swipe"})", {false, 5, Policy::ignoreLeftSwipe}},
        {R"({"regular_swipe_failure_policy": "IGNORE_LEFT_SWIPE"})", {false, 5, Policy::leftBreaks}},
        {R"({"enabled": null, "unknown": [1]})", {false, 5, Policy::leftBreaks}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LearningSessionMilestoneConfig::fromJson(Json::parse(c.json)), c.expected) << c.json;
    }
    // A value of the wrong type is an error, unlike one merely out of range: a step of -3 falls
    // back to 5, but 2.5 or the string "5" throws, and so does a top-level array.
    for (const char* bad : {R"({"enabled": "yes"})", R"({"milestone_step": 2.5})", R"({"milestone_step": "5"})",
                            R"({"regular_swipe_failure_policy": 1})", R"([1, 2])"}) {
        EXPECT_THROW(LearningSessionMilestoneConfig::fromJson(Json::parse(bad)), std::invalid_argument) << bad;
    }
}

}  // namespace
}  // namespace tavirol
