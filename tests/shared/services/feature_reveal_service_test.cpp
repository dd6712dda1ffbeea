// The feature sequence over the application's database: the current feature, what pulses,
// who takes part, and what a reveal makes look again.
#include "shared/services/feature_reveal_service.h"

#include "shared/repository_test_base.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

using Code = FeatureRevealCode;
using W = HighlightedWidget;

// Reads the date and time as local wall-clock time, so the instant depends on the time zone of the
// machine that runs the test.
Instant localInstant(QDate date, QTime time) { return Instant::fromDateTime(QDateTime(date, time, Qt::LocalTime)); }

// Reads the provider again and again while turning the event loop, for up to five seconds. Without
// a value by then the answer is false, so only a true proves that a value was loaded.
template <class K>
bool settled(const FuturePodFamily<K, bool>& family, K key) {
    QElapsedTimer t;
    t.start();
    while (family(key).loading && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return family(key).valueOr(false);
}

class FeatureRevealServiceTest : public RepositoryTest {
protected:
    void signInCreatedAt(Instant createdAt, const QString& uid = QStringLiteral("user-1")) {
        currentUserPod().signIn(SignedInUser{.uid = uid, .createdAt = createdAt});
    }
    // Goes to the repository and past the providers, so it shows what the database holds even
    // where a provider keeps an older value.
    std::vector<QString> storedCodesOf(const QString& userKey) {
        std::vector<QString> out;
        for (const auto& r : run(FeatureRevealRepository().getRevealedFeatures(userKey))) out.push_back(r.codeString);
        return out;
    }
    // Works out the current feature from the stored records alone, without the cut-off date that
    // the providers respect.
    std::optional<Code> current(const QString& userKey = QStringLiteral("user-1")) {
        return run(FeatureRevealRepository().getNextFeatureCodeToReveal(userKey));
    }
};

TEST_F(FeatureRevealServiceTest, TheCurrentFeatureIsTheSmallestOrderWithoutARecord) {
    struct Case {
        std::vector<std::int64_t> orders;
        std::optional<Code> current;
    };
    // The first free order wins. {0, 1, 3} leaves 2, {0, 0, 1} also leaves 2 because repeats count
    // once, and {3, 1, 0, 2} gives 4 without being sorted. The orders run from 0 to 10, so a full
    // list leaves nothing to reveal.
    const Case cases[] = {
        {{}, Code::wordOfTheDay},
        {{0, 1, 3}, Code::typeNecessaryWord},
        {{0, 0, 1}, Code::typeNecessaryWord},
        {{1, 2}, Code::wordOfTheDay},
        {{3, 1, 0, 2}, Code::manageWords},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, Code::publicDeckCreateWithoutReward},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(FeatureRevealRepository::nextFeatureCode(c.orders), c.current);

    // The same walk over stored records, repeats included.
    FeatureRevealRepository repo;
    // These records leave order 2 free, so the feature after the gap does not hide the one in it.
    for (Code code : {Code::wordOfTheDay, Code::wordOfTheDay, Code::exploreGroups, Code::listOfWords})
        run(repo.revealFeature(code, QStringLiteral("user-1")));
    EXPECT_EQ(current(), Code::typeNecessaryWord);
    // Records belong to one user key; another key starts from the beginning.
    EXPECT_EQ(current(QStringLiteral("someone-else")), Code::wordOfTheDay);
    // Some of these are recorded already, and the repeats do no harm to the walk.
    for (Code code : FeatureRevealCodes::all()) run(repo.revealFeature(code, QStringLiteral("user-1")));
    EXPECT_EQ(current(), std::nullopt);
    run(repo.deleteAllRevealsForUser(QStringLiteral("user-1")));
    EXPECT_EQ(current(), Code::wordOfTheDay);
    EXPECT_TRUE(storedCodesOf(QStringLiteral("user-1")).empty());
}

TEST_F(FeatureRevealServiceTest, OnlyAccountsCreatedStrictlyAfterTheCutOffTakePart) {
    const QDateTime cut = FeatureRevealService::cutOff();
    struct Case {
        const char* name;
        std::optional<Instant> createdAt;
        bool enabled;
    };
    // The comparison is strict, so the cut-off instant itself stays outside. 1000 microseconds are
    // one millisecond, the smallest step a QDateTime can hold.
    const Case cases[] = {
        {"no account", std::nullopt, false},
        {"30 January", localInstant(QDate(2025, 1, 30), QTime(12, 0)), false},
        {"the cut-off itself", Instant::fromDateTime(cut), false},
        {"just after", Instant::fromDateTime(cut).addMicros(1000), true},
        {"31 January, 10:00", localInstant(QDate(2025, 1, 31), QTime(10, 0)), true},
    };
    for (const auto& c : cases) EXPECT_EQ(FeatureRevealService::isEnabledFor(c.createdAt), c.enabled) << c.name;
    // The free function takes the creation time from the signed-in user, so signing out alone
    // turns it off.
    signInCreatedAt(localInstant(QDate(2025, 2, 1), QTime(9, 0)));
    EXPECT_TRUE(isFeatureRevealEnabled());
    signOut();
    EXPECT_FALSE(isFeatureRevealEnabled());
}

TEST_F(FeatureRevealServiceTest, ARevealMovesTheSequenceOnAndEveryPulseLooksAgain) {
    signInCreatedAt(localInstant(QDate(2025, 3, 1), QTime(9, 0)));
    // While the word of the day is current, the explore tab pulses and the add tab does not. Two
    // reveals later the same checks come out the other way round.
    EXPECT_TRUE(settled(isCurrentFeatureProvider, Code::wordOfTheDay));
    EXPECT_TRUE(settled(isWidgetHighlightedProvider, W::exploreNavigationTabButton));
    EXPECT_FALSE(settled(isWidgetHighlightedProvider, W::addWordTabButton));
    EXPECT_FALSE(settled(isFeatureRevealedProvider, Code::wordOfTheDay));

    int addTabSignals = 0;
    // Listens to a widget that does not pulse yet, to show that a reveal makes other widgets look
    // again and not just the one of the revealed feature.
    auto sub = isWidgetHighlightedProvider.listen(W::addWordTabButton, [&] { ++addTabSignals; });
    for (Code code : {Code::wordOfTheDay, Code::exploreGroups}) run(featureRevealServicePod().revealFeature(code));
    // At least one signal for each of the two reveals; the reloads may add more, so the exact
    // number is left open.
    EXPECT_TRUE(addTabSignals >= 2);
    EXPECT_TRUE(settled(isCurrentFeatureProvider, Code::typeNecessaryWord));
    EXPECT_FALSE(settled(isCurrentFeatureProvider, Code::wordOfTheDay));
    EXPECT_TRUE(settled(isWidgetHighlightedProvider, W::addWordTabButton));
    EXPECT_FALSE(settled(isWidgetHighlightedProvider, W::exploreNavigationTabButton));
    EXPECT_TRUE(settled(isFeatureRevealedProvider, Code::wordOfTheDay));

    // A code recorded already: nothing stored, nothing invalidated.
    const int before = addTabSignals;
    // The service looks for an existing record first, so the repeat leaves both the signal count
    // and the two stored codes unchanged.
    run(featureRevealServicePod().revealFeature(Code::exploreGroups));
    EXPECT_EQ(addTabSignals, before);
    EXPECT_EQ(storedCodesOf("user-1").size(), 2u);

    // Restarting the sequence leaves the revealed flags as they were.
    run(featureRevealServicePod().deleteAllRevealsForUser());
    EXPECT_TRUE(settled(isCurrentFeatureProvider, Code::wordOfTheDay));
    EXPECT_TRUE(settled(isFeatureRevealedProvider, Code::wordOfTheDay)) << "kept until invalidated";
    // Asked directly, the service finds no record, while the provider above still holds the
    // earlier answer.
    EXPECT_FALSE(run(featureRevealServicePod().isFeatureRevealed(Code::wordOfTheDay)));
}

TEST_F(FeatureRevealServiceTest, OlderAccountsRecordRevealsButNothingPulses) {
    signInCreatedAt(localInstant(QDate(2025, 1, 30), QTime(12, 0)));
    for (W widget : {W::exploreNavigationTabButton, W::addWordTabButton}) EXPECT_FALSE(settled(isWidgetHighlightedProvider, widget));
    EXPECT_FALSE(settled(isCurrentFeatureProvider, Code::wordOfTheDay));
    run(featureRevealServicePod().revealFeature(Code::wordOfTheDay));
    EXPECT_EQ(storedCodesOf("user-1"), std::vector<QString>{FeatureRevealCodes::toStored(Code::wordOfTheDay)});
    EXPECT_TRUE(settled(isFeatureRevealedProvider, Code::wordOfTheDay));
    // With the word of the day recorded this feature would be next, but an account from before the
    // cut-off has no current feature.
    EXPECT_FALSE(settled(isCurrentFeatureProvider, Code::exploreGroups));
}

TEST_F(FeatureRevealServiceTest, SignedOutRevealsGoUnderUnknown) {
    signOut();
    // Without a user there is no uid to store under, so the record goes to the fixed key
    // "unknown".
    run(featureRevealServicePod().revealFeature(Code::createStory));
    EXPECT_EQ(storedCodesOf("unknown"), std::vector<QString>{FeatureRevealCodes::toStored(Code::createStory)});
    const auto record = run(FeatureRevealRepository().getRevealedFeatures("unknown")).front();
    // The record keeps the feature's place in the sequence next to its code; the walk over stored
    // orders relies on it.
    EXPECT_EQ(record.orderToReveal, 6);
    // The date comes from the application's clock, which the test holds, and not from the system
    // time.
    EXPECT_EQ(record.revealDate, clock->now());
    EXPECT_FALSE(settled(isWidgetHighlightedProvider, W::audioNavigationTabButton)) << "disabled while signed out";
}

}  // namespace
}  // namespace tavirol::test
