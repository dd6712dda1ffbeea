// Making a recording without screens: the random pick, the name check, the save, the orders
// of the term picker, the row's duration text, the loader's curve, the pie and the loader.
#include "base/time/clock.h"
#include "core/navigation/app_navigation.h"
#include "features/audio/circular_progress_painter.h"
#include "features/audio/create_recording_loader_view_model.h"
#include "recording_test_base.h"
#include "support/signed_in_user.h"

#include <QCoro/QCoroSignal>
#include <cmath>

namespace tavirol::test {
namespace {

class RecordingCreateNotifierTest : public RecordingFlowTest {};

// Below one full batch (10 terms for a list, 5 for a story) a random pick tops the choice up to
// the batch; from there on it adds a whole batch. So 3 picked list terms become 10 and then 20,
// and 7 picked story terms become 12. The maximum and the number of terms shown both cap the
// result, which is why 20 becomes 25 and stays there.
TEST_F(RecordingCreateNotifierTest, ARandomPickFillsTheBatchWithinTheMaximum) {
    struct Case {
        const char* name;
        RecordingType type;
        std::int64_t maximum;
        int picked;                   // by hand before the picks
        std::vector<int> afterPicks;  // picked terms after each random pick
    };
    const std::vector<Case> cases{
        {"a list from 25 terms", RecordingType::list, 50, 0, {10, 20, 25, 25}},
        {"a list with 3 picked", RecordingType::list, 50, 3, {10, 20}},
        {"a story", RecordingType::story, 50, 0, {5, 10}},
        {"a story with 7 picked", RecordingType::story, 50, 7, {12}},
        {"a list with the maximum 7", RecordingType::list, 7, 0, {7}},
        {"a list with 45 of 50 picked", RecordingType::list, 50, 45, {50}},
    };
    const auto terms = storedTerms(60);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With 25 terms shown, a list runs out of terms before its maximum of 50. The row with 45
        // picked by hand needs more than that, so it shows all 60.
        const std::vector<WordRef> shown(terms.begin(), terms.begin() + (c.picked >= 25 ? 60 : 25));
        showTerms(shown);
        auto notifier = std::make_shared<RecordingCreateNotifier>(c.maximum);
        recordingCreateStateProvider.overrideWith(notifier);
        for (int i = 0; i < c.picked; ++i) notifier->addWord(shown[std::size_t(i)]);
        // Starts from another order, so that the first pick of the row has to turn it to picked
        // first; the service could otherwise still hold that order from the row before.
        recordingsServicePod().toggleAudioWordsSortBy(AudioWordsSortBy::alphabeticallyZtoA);
        for (int expected : c.afterPicks) {
            notifier->toggleSelectRandom(c.type);
            EXPECT_EQ(int(notifier->state().words.size()), expected);
            EXPECT_EQ(recordingsServicePod().audioWordsSortBy(), AudioWordsSortBy::selectedFirst);
        }
        // Never a term twice.
        std::set<std::int64_t> ids;
        for (const auto& w : notifier->state().words) ids.insert(w->id);
        EXPECT_EQ(ids.size(), notifier->state().words.size());
        EXPECT_TRUE(toasts->infos.isEmpty());
    }
}

// Eight terms are shown and seven allowed, so one is still free and it is the maximum that stops
// the pick. Nothing changes in this case: the picks and the A to Z order both stay, and the toast
// gives the maximum.
TEST_F(RecordingCreateNotifierTest, AtTheMaximumARandomPickOnlyToasts) {
    const auto terms = storedTerms(8);
    showTerms(terms);
    auto notifier = std::make_shared<RecordingCreateNotifier>(7);
    recordingCreateStateProvider.overrideWith(notifier);
    for (int i = 0; i < 7; ++i) notifier->addWord(terms[std::size_t(i)]);
    const auto before = notifier->state();
    notifier->toggleSelectRandom(RecordingType::list);
    EXPECT_EQ(notifier->state(), before);
    EXPECT_EQ(recordingsServicePod().audioWordsSortBy(), AudioWordsSortBy::alphabeticallyAtoZ);
    EXPECT_EQ(toasts->infos, QStringList{i18nServicePod().translatePlural(QStringLiteral("audio.recording.toasts.max_count_reached"), 7, {QStringLiteral("7")})});
}

// Having no terms differs from being at the maximum: no term is added here either, but the order
// does change and the next look at the picker starts with the picked ones.
TEST_F(RecordingCreateNotifierTest, WithNothingToPickTheOrderStillTurnsToPickedFirst) {
    auto notifier = std::make_shared<RecordingCreateNotifier>(50);
    recordingCreateStateProvider.overrideWith(notifier);
    notifier->toggleSelectRandom(RecordingType::list);  // the list is still loading
    EXPECT_TRUE(notifier->state().words.empty());
    EXPECT_EQ(recordingsServicePod().audioWordsSortBy(), AudioWordsSortBy::selectedFirst);
}

// Traced through: terms[0] added twice counts once, its copy makes 2, and terms[1] makes 3.
// Removing by a third object with the same id then takes out both terms[0] and the copy, which
// leaves 1.
TEST_F(RecordingCreateNotifierTest, AddComparesTheObjectAndRemoveTheId) {
    const auto terms = storedTerms(2);
    RecordingCreateNotifier notifier(50);
    notifier.addWord(terms[0]);
    notifier.addWord(terms[0]);
    const auto copy = std::make_shared<WordIsar>(*terms[0]);
    notifier.addWord(copy);  // another object of the same term
    EXPECT_EQ(notifier.state().words.size(), 2u);
    notifier.addWord(terms[1]);
    notifier.removeWord(std::make_shared<WordIsar>(*terms[0]));
    ASSERT_EQ(notifier.state().words.size(), 1u);
    EXPECT_EQ(notifier.state().words[0].get(), terms[1].get());
}

TEST_F(RecordingCreateNotifierTest, TheNameCheckNamesTheFirstRuleTheNameBreaks) {
    storedList(QStringLiteral("Pets"), 1, std::nullopt);
    struct Case {
        const char* name;
        QString typed;
        std::optional<QString> error;
    };
    // Blanks at the ends are cut before the name is judged, so 2 blanks, 32 letters and 1 blank,
    // 35 characters typed, still pass, and " Pets " counts as taken. The search for a taken name
    // respects letter case.
    const std::vector<Case> cases{
        {"nothing typed", QString(), t("audio.recording.error.emptyName")},
        {"blanks only", QStringLiteral("   "), t("audio.recording.error.emptyName")},
        {"33 characters", QString(33, QLatin1Char('a')), i18nServicePod().translatePlural(QStringLiteral("audio.recording.error.name_too_long"), 32, {QStringLiteral("32")})},
        {"32 characters", QString(32, QLatin1Char('a')), std::nullopt},
        {"32 characters and blanks", QStringLiteral("  ") + QString(32, QLatin1Char('a')) + QStringLiteral(" "), std::nullopt},
        {"taken", QStringLiteral("Pets"), t("audio.recording.error.name_already_taken")},
        {"taken, with blanks around it", QStringLiteral(" Pets "), t("audio.recording.error.name_already_taken")},
        {"another letter case", QStringLiteral("pets"), std::nullopt},
    };
    RecordingCreateNotifier notifier(50);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        notifier.updateName(c.typed);
        run(notifier.checkIsRecordingNameAvalible());
        EXPECT_EQ(notifier.state().newRecordingError, c.error);
    }
    // Any change clears a shown error.
    notifier.updateName(QStringLiteral("Pets"));
    run(notifier.checkIsRecordingNameAvalible());
    ASSERT_TRUE(notifier.state().newRecordingError);
    // No check runs after this change; the edit alone removes the error.
    notifier.updateName(QStringLiteral("Pets!"));
    EXPECT_FALSE(notifier.state().newRecordingError);
}

TEST_F(RecordingCreateNotifierTest, ASaveCreatesTheListLoadsItAndEmptiesThePicks) {
    const auto terms = storedTerms(10);
    RecordingCreateNotifier notifier(50);
    for (const auto& w : terms) notifier.addWord(w);
    notifier.updateName(QStringLiteral("  Kitchen  "));
    // The id is handed out during the save, so a rendered session is prepared for each id from 1
    // to 19 and the player finds one whichever of these the recording gets.
    for (std::int64_t id = 1; id < 20; ++id) source->rendered[id] = threeTermSession(id, QStringLiteral("Kitchen"));
    const auto id = run(notifier.saveRecording());
    ASSERT_TRUE(id);
    const auto stored = run(recordingsServicePod().getRecordingById(id->toLongLong()));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->recording.name, "Kitchen");
    EXPECT_EQ(stored->recording.recordingType, RecordingType::list);  // no type set
    EXPECT_EQ(stored->recording.count, 10);
    EXPECT_EQ(stored->recording.userId, "u1");
    EXPECT_EQ(stored->recording.languagePairString, LanguagePairX::stringValue(course.languagePair()));
    EXPECT_EQ(stored->audioListParts.size(), 10u);
    EXPECT_EQ(notifier.state().recordingId, id->toLongLong());
    EXPECT_TRUE(notifier.state().words.empty());
    EXPECT_EQ(player->state().recordingId, id->toLongLong());
    EXPECT_TRUE(logText().contains("saveRecording with name Kitchen"));
}

// With loading set to throw, the save gives no id and leaves an error in the state instead of
// letting the exception out. The picks stay, unlike after a successful save.
TEST_F(RecordingCreateNotifierTest, ASaveThatCannotRenderKeepsThePicksAndSaysSo) {
    const auto terms = storedTerms(5);
    RecordingCreateNotifier notifier(50);
    for (const auto& w : terms) notifier.addWord(w);
    notifier.setRecordingType(RecordingType::list);
    notifier.updateName(QStringLiteral("Unrendered"));
    source->throwOnLoad = true;
    EXPECT_EQ(run(notifier.saveRecording()), std::nullopt);
    EXPECT_EQ(notifier.state().words.size(), 5u);
    EXPECT_EQ(notifier.state().newRecordingError, t("audio.recording.error.unexpected"));
}

// The backend answers the story request with a 503, which the save turns into the general error.
// The store must then be empty, so that a refused story does not turn up among the user's
// recordings.
TEST_F(RecordingCreateNotifierTest, AStoryTheBackendRefusesLeavesNoRecordingAndKeepsThePicks) {
    backend.script("POST", kListeningCourses + "/r1/stories", ScriptedAnswer::errorBody(503, "unavailable", "resting"));
    const auto terms = storedTerms(5);
    RecordingCreateNotifier notifier(50);
    for (const auto& w : terms) notifier.addWord(w);
    notifier.setRecordingType(RecordingType::story);
    EXPECT_EQ(run(notifier.saveRecording()), std::nullopt);
    EXPECT_EQ(notifier.state().words.size(), 5u);
    EXPECT_EQ(notifier.state().newRecordingError, t("audio.recording.error.unexpected"));
    EXPECT_TRUE(run(recordingsServicePod().getAllUserRecordingsByLanguagePair()).empty());
    EXPECT_TRUE(logText().contains("Unexpected error in saveRecording"));
}

// ---- the picker's orders ----

TEST(AudioWordsSortByTest, EachOrderSortsACopy) {
    auto term = [](const char* text) {
        auto w = std::make_shared<WordIsar>();
        w->text = QString::fromUtf8(text);
        return w;
    };
    const std::vector<WordRef> shown{term("banana"), term("Zebra"), term("apple"), term("Éclair")};
    const std::vector<WordRef> picked{shown[2], std::make_shared<WordIsar>(*shown[0])};  // a copy is not the object
    auto texts = [](const std::vector<WordRef>& ws) {
        QStringList out;
        for (const auto& w : ws) out << w->text;
        return out;
    };
    struct Case {
        AudioWordsSortBy order;
        QStringList expected;
    };
    // Comparison goes by character code and not by language rules: É is U+00C9 and Z is U+005A, so
    // Éclair follows Zebra instead of standing among the E words.
    const std::vector<Case> cases{
        // The display texts begin with a capital: "Apple" < "Banana" < "Zebra" < "Éclair".
        {AudioWordsSortBy::alphabeticallyAtoZ, {"apple", "banana", "Zebra", "Éclair"}},
        {AudioWordsSortBy::alphabeticallyZtoA, {"Éclair", "Zebra", "banana", "apple"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(AudioWordsSortBys::name(c.order).toStdString());
        EXPECT_EQ(texts(AudioWordsSortBys::audioWordSort(c.order, shown, picked)), c.expected);
    }
    const auto first = AudioWordsSortBys::audioWordSort(AudioWordsSortBy::selectedFirst, shown, picked);
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[0]->text, "apple");
    EXPECT_EQ(texts(shown), (QStringList{"banana", "Zebra", "apple", "Éclair"}));  // unchanged
    EXPECT_EQ(AudioWordsSortBys::next(AudioWordsSortBy::selectedFirst), AudioWordsSortBy::alphabeticallyAtoZ);
}

// ---- the row's duration ----

TEST(RecordingDurationTextTest, MinutesAndTwoDigitSeconds) {
    // Milliseconds are cut down to whole seconds, not rounded: 125400 gives 125 s, so 2:05, and
    // 59999 gives 0:59 and not 1:00. Minutes do not roll over into hours, and a missing or
    // negative duration reads as zero.
    const std::vector<std::pair<std::optional<std::int64_t>, QString>> cases{
        {125400, "2:05"}, {59999, "0:59"}, {std::nullopt, "0:00"}, {0, "0:00"}, {-5, "0:00"}, {75 * 60000, "75:00"}, {1000, "0:01"},
    };
    for (const auto& [ms, text] : cases) EXPECT_EQ(recordingDurationText(ms), text) << ms.value_or(-1);
    Recording r;
    r.count = 12;
    r.duration = 125400;
    EXPECT_EQ(recordingSubtitle(r), QStringLiteral("12 words • 2:05"));
}

// ---- the loader's curve and pie ----

TEST(AsymptoticProgressSimulationTest, CreepsTowardsButNeverReachesTheTarget) {
    // Pairs of seconds and progress. The values are given to three decimals, which can be off by
    // 0.0005, hence the tolerance of 0.0006 below.
    const std::vector<std::pair<double, double>> cases{{0, 0.0},    {1, 0.057},  {5, 0.252},  {10, 0.437},
                                                       {16, 0.594}, {30, 0.796}, {60, 0.918}, {90, 0.937}};
    for (const auto& [t, x] : cases) EXPECT_NEAR(AsymptoticProgressSimulation::x(t), x, 0.0006) << t;
    EXPECT_LT(AsymptoticProgressSimulation::x(3600), AsymptoticProgressSimulation::kTarget);
    EXPECT_NEAR(AsymptoticProgressSimulation::dx(0), 0.05875, 1e-9);
    // The curve reports no end even after a million seconds, so whoever runs it has to decide when
    // it is over; the loader does that when the save finishes.
    EXPECT_FALSE(AsymptoticProgressSimulation::isDone(1e6));
}

TEST(CircularProgressPainterTest, HalfFillsTheRightHalfAndOneTheDisc) {
    const QColor blue(0xFF5976E8);
    auto is = [](const QColor& c, const QColor& want) { return c.rgba() == want.rgba(); };
    // The pie starts at twelve o'clock and fills clockwise, so 0.5 covers x from 50 up. The points
    // (60, 10) and (40, 10) lie on either side of the starting line and would catch a pie that
    // starts elsewhere or runs the other way.
    const QImage half = CircularProgressPainter::render(QSize(100, 100), 0.5, blue);
    EXPECT_TRUE(is(half.pixelColor(75, 50), blue));   // right half
    EXPECT_TRUE(is(half.pixelColor(60, 10), blue));   // near twelve o'clock, right of it
    EXPECT_EQ(half.pixelColor(25, 50).alpha(), 0);  // left half is the background
    EXPECT_EQ(half.pixelColor(40, 10).alpha(), 0);
    const QImage full = CircularProgressPainter::render(QSize(100, 100), 1.0, blue);
    EXPECT_TRUE(is(full.pixelColor(25, 50), blue));
    EXPECT_TRUE(is(full.pixelColor(75, 50), blue));
    EXPECT_EQ(full.pixelColor(2, 2).alpha(), 0);  // outside the disc
    // Centred in a wide canvas: the disc is as wide as the canvas is high.
    const QImage wide = CircularProgressPainter::render(QSize(200, 100), 1.0, blue);
    // Height 100 gives a disc of radius 50 around (100, 50), so it spans x from 50 to 150 and x =
    // 20 lies outside.
    EXPECT_EQ(wide.pixelColor(20, 50).alpha(), 0);
    EXPECT_TRUE(is(wide.pixelColor(100, 50), blue));
    EXPECT_EQ(CircularProgressPainter::render(QSize(100, 100), 0.0, blue).pixelColor(50, 20).alpha(), 0);
}

// ---- the loader ----

// A save that ends when the test says so.
class HeldSave final : public RecordingCreateNotifier {
public:
    HeldSave() : RecordingCreateNotifier(50) {}
    // Counted before the wait, so a test can see at once that a save has begun. fails is read only
    // after the gate opens, so it may be set at any time before release.
    QCoro::Task<std::optional<QString>> saveRecording() override {
        ++saves;
        co_await qCoro(&gate, &QObject::objectNameChanged);
        if (fails) co_return std::nullopt;
        // The same id as the session that SetUp loads into the player, because this save does not
        // load anything itself.
        co_return QStringLiteral("7");
    }
    // Qt emits objectNameChanged only when the name really changes, so this works once for each
    // HeldSave. It must come after the save has begun: a signal sent before anyone waits for it is
    // lost.
    void release() { gate.setObjectName(QStringLiteral("released")); }
    QObject gate;
    int saves = 0;
    bool fails = false;
};

class CreateRecordingLoaderViewModelTest : public RecordingFlowTest {
protected:
    // Clock and save are overridden before a loader exists. The routes pushed here put the loader
    // on top of /audio and createRecording, the stack that a finished save has to clear.
    void SetUp() override {
        RecordingFlowTest::SetUp();
        clockPod.overrideWith(clock);
        recordingCreateStateProvider.overrideWith(save);
        source->cached[7] = threeTermSession(7);
        run(player->loadRecording(QStringLiteral("7")));
        auto& nav = appNavigationPod();
        nav.setTransitionScale(0);
        nav.ensureStarted();
        ASSERT_TRUE(nav.go(QStringLiteral("/audio")));
        ASSERT_TRUE(nav.pushNamed(QStringLiteral("createRecording"), {}, QStringLiteral("list")));
        ASSERT_TRUE(nav.pushNamed(QStringLiteral("createRecordingLoader")));
    }
    void advanceMs(std::int64_t ms, CreateRecordingLoaderViewModel& loader) {
        clock->advanceMicros(ms * 1000);
        loader.tick();
    }
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(Instant::fromMillis(1'700'000'000'000));
    std::shared_ptr<HeldSave> save = std::make_shared<HeldSave>();
};

TEST_F(CreateRecordingLoaderViewModelTest, OneSaveThenTheCurveRunsToTheEndAndThePlayerPlays) {
    save->setRecordingType(RecordingType::list);
    CreateRecordingLoaderViewModel loader;
    EXPECT_EQ(loader.title(), t("recordings_page.audioListCreation"));
    loader.start();
    // The second start must not begin another save, or one request would make two recordings.
    loader.start();
    EXPECT_EQ(save->saves, 1);
    advanceMs(5000, loader);
    EXPECT_NEAR(loader.progress(), 0.252, 0.001);
    advanceMs(25000, loader);
    EXPECT_NEAR(loader.progress(), 0.796, 0.001);
    advanceMs(600000, loader);
    EXPECT_LT(loader.rawProgress(), 0.94);

    save->release();
    // The save resumes in real time while the manual clock stands still. The progress read next is
    // therefore the exact starting point of the closing run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return loader.completing(); }, 5000));
    const double from = loader.progress();
    advanceMs(350, loader);
    EXPECT_GT(loader.progress(), from);
    EXPECT_LT(loader.progress(), 1.0);
    // The closing run takes 700 ms and slows towards its end, following 1 - (1 - t)^3. At 350 ms t
    // is 0.5, so 0.875 of the remaining way is done: from 0.9 the progress would be 0.9875.
    EXPECT_NEAR(loader.progress(), from + (1 - from) * (1 - std::pow(0.5, 3)), 1e-6);
    EXPECT_EQ(appNavigationPod().lastRouteName(), "createRecordingLoader");
    advanceMs(350, loader);
    EXPECT_DOUBLE_EQ(loader.progress(), 1.0);
    EXPECT_EQ(appNavigationPod().lastRouteName(), "audioPlayer");
    // The name createRecording is also the start of createRecordingLoader, so this one search
    // shows that both have left the stack and that going back from the player does not lead into
    // them.
    EXPECT_FALSE(appNavigationPod().rootStackNames().join(',').contains("createRecording"))
        << appNavigationPod().rootStackNames().join(',').toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->state().recordingPlayerState == RecordingPlayerState::playing; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return factory->ids().join(',').contains(QStringLiteral("effect_positive")); }, 5000))
        << factory->ids().join(',').toStdString();
}

// A failed save skips the closing run: a toast, then straight to /audio. The player already holds
// session 7 from SetUp, so the last check shows that a failure does not start it.
TEST_F(CreateRecordingLoaderViewModelTest, AFailedSaveToastsAndGoesToTheRecordings) {
    save->setRecordingType(RecordingType::story);
    save->fails = true;
    CreateRecordingLoaderViewModel loader;
    EXPECT_EQ(loader.title(), t("recordings_page.newStoryCreation"));
    loader.start();
    save->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return appNavigationPod().currentLocation() == "/audio"; }, 5000))
        << appNavigationPod().currentLocation().toStdString();
    EXPECT_EQ(toasts->infos, QStringList{t("recordings_page.infoToast.failedToCreateRecording")});
    EXPECT_FALSE(loader.completing());
    EXPECT_NE(player->state().recordingPlayerState, RecordingPlayerState::playing);
}

TEST_F(CreateRecordingLoaderViewModelTest, AResultAfterTheLoaderWentIsNotActedUpon) {
    {
        CreateRecordingLoaderViewModel loader;
        loader.start();
    }
    // The loader is gone while its save still waits; the fixture owns the save, so it can finish.
    // Its result must then neither navigate nor toast, since the routes and toasts outlive the
    // loader.
    save->release();
    QCoreApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitFor([&] { return save->saves == 1; }, 5000));
    EXPECT_EQ(appNavigationPod().lastRouteName(), "createRecordingLoader");
    EXPECT_TRUE(toasts->infos.isEmpty());
}

}  // namespace
}  // namespace tavirol::test
