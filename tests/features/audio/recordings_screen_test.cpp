// The recordings tab and the making of a recording drawn offscreen: the start view, the
// list with the player bar, the create sheet, the picker of a story, the list selector, the
// name sheet with its error and the loader's pie. Pictures go to <build>/screenshots/.
#include "base/time/clock.h"
#include "core/navigation/app_navigation.h"
#include "core/theme/styles.h"
#include "features/audio/create_recording_loader_view_model.h"
#include "features/audio/recordings_view_model.h"
#include "shared/extensions/string_ext.h"
#include "shared/repositories/feature_reveal_repository.h"
#include "shared/services/feature_reveal_service.h"
#include "recording_test_base.h"
#include "support/screen_harness.h"

#include <QCoro/QCoroSignal>
#include <QQuickItem>

namespace tavirol::test {
namespace {

// Sessions that come only when the test releases them.
class HangingSessions final : public PlaybackSessionSource {
public:
    // With nothing cached, the player has to go on to load, which is where it hangs.
    QCoro::Task<std::optional<AudioPlaybackSession>> loadCached(std::int64_t) override { co_return std::nullopt; }
    QCoro::Task<std::optional<AudioPlaybackSession>> load(std::int64_t, bool) override {
        // Resumes on the first change of the gate's object name after this point. Setting the name
        // it already has emits no signal and releases nothing.
        co_await qCoro(&gate, &QObject::objectNameChanged);
        co_return std::nullopt;
    }
    QCoro::Task<std::vector<Recording>> sortedRecordingsOfCurrentPair() override { co_return std::vector<Recording>{}; }
    QObject gate;
};

class RecordingsScreenTest : public RecordingFlowTest {
protected:
    void SetUp() override {
        RecordingFlowTest::SetUp();
        // Route changes take no animation time, so the waits below concern the screens themselves.
        appNavigationPod().setTransitionScale(0);
    }
    // Stops at the first step that fails and returns false; callers then print lastErrors() to
    // tell why.
    bool openTab(ScreenHarness& h) {
        if (!h.loadRootView()) return false;
        if (!appNavigationPod().go(QStringLiteral("/audio"))) return false;
        return h.waitFor([&] { return h.find(QStringLiteral("recordingsScreen")) != nullptr; }) && h.waitForAnimations();
    }
    // Walks the rows from index 0 and stops at the first one not found, so the result is the
    // unbroken run of rows that exist at this moment, in screen order. Without a row 0 it is
    // empty. Rows appear asynchronously, which is why callers poll this inside waitFor.
    QStringList rowNames(ScreenHarness& h) {
        QStringList out;
        for (int i = 0;; ++i) {
            QQuickItem* row = h.find(QStringLiteral("recordingItem_") + QString::number(i));
            if (!row) return out;
            for (auto* name : row->findChildren<QQuickItem*>(QStringLiteral("recordingName"))) out << name->property("text").toString();
        }
    }
    QString rowSubtitle(ScreenHarness& h, int i) {
        QQuickItem* row = h.find(QStringLiteral("recordingItem_") + QString::number(i));
        if (!row) return {};
        // The loop returns on its first pass: it takes the first subtitle, or falls through to the
        // empty string when the row has none.
        for (auto* t : row->findChildren<QQuickItem*>(QStringLiteral("recordingSubtitle"))) return t->property("text").toString();
        return {};
    }
};

// Nothing is stored and nothing is loaded in the player, so neither the list's controls nor the
// player bar may appear beside the cards.
TEST_F(RecordingsScreenTest, ANewUserStartsFromTheTwoCards) {
    ScreenHarness h;
    ASSERT_TRUE(openTab(h)) << h.lastErrors().toStdString();
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("startAudioCollection")) != nullptr; }));
    EXPECT_FALSE(h.find(QStringLiteral("showUserCollection")));
    EXPECT_FALSE(h.find(QStringLiteral("recordingsPlayerBar")));
    EXPECT_EQ(h.text(QStringLiteral("startAudioCollectionTitle")), t("recordings_page.startYourAudioCollection"));
    h.savePng(QStringLiteral("recordings_start_view"));

    ASSERT_TRUE(h.click(QStringLiteral("startStoryCard")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("createRecordingScreen")) != nullptr; }));
    EXPECT_EQ(appNavigationPod().lastRouteName(), "createRecording");
    // The story card must carry its kind over to the picker: a story asks for 5 words, where a
    // list asks for 10.
    EXPECT_EQ(h.text(QStringLiteral("createRecordingHeaderText")), i18nServicePod().translatePlural(QStringLiteral("recordings_page.selectWordsOrUseRandom"), 5, {QStringLiteral("5")}));
}

TEST_F(RecordingsScreenTest, TheListShowsRowsInOrderWithTheirLengthsAndThePlayerBar) {
    // The lengths cover the formatting cases. 125400 ms is 125 whole seconds, shown as 2:05; 59999
    // ms is cut to 0:59, not rounded up to 1:00; a missing length shows as 0:00.
    const Recording kitchen = storedList(QStringLiteral("Kitchen words"), 12, 125400);
    storedList(QStringLiteral("At the market"), 10, std::nullopt);
    storedList(QStringLiteral("Garden"), 15, 59999);
    // The session has to be in the fake source before loadAndPlay asks for it. A playing recording
    // is what brings up the player bar checked below.
    source->cached[kitchen.id] = threeTermSession(kitchen.id, QStringLiteral("Kitchen words"));
    run(player->loadAndPlay(QString::number(kitchen.id)));
    ASSERT_EQ(player->state().recordingPlayerState, RecordingPlayerState::playing);

    ScreenHarness h;
    ASSERT_TRUE(openTab(h)) << h.lastErrors().toStdString();
    ASSERT_TRUE(h.waitFor([&] { return rowNames(h).size() == 3; })) << rowNames(h).join(',').toStdString();
    // Newest first by default.
    EXPECT_EQ(rowNames(h), (QStringList{"Garden", "At the market", "Kitchen words"}));
    EXPECT_EQ(rowSubtitle(h, 2), "12 words • 2:05");
    EXPECT_EQ(rowSubtitle(h, 1), "10 words • 0:00");
    EXPECT_EQ(rowSubtitle(h, 0), "15 words • 0:59");
    ASSERT_TRUE(h.find(QStringLiteral("recordingsPlayerBar")));
    EXPECT_FALSE(h.find(QStringLiteral("startAudioCollection")));
    h.waitForAnimations();
    h.savePng(QStringLiteral("recordings_list"));

    // Four taps on the order come back to newest first.
    QStringList labels;
    // Starting from creation date descending, the taps give name ascending, name descending, date
    // ascending and date descending again. The row order is checked after the first tap only; for
    // the others the label stands in.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(h.click(QStringLiteral("recordingsSortButton")));
        // Read straight after the click with no wait, so the label has to change within the
        // handling of the tap.
        labels << h.text(QStringLiteral("recordingsSortLabel"));
        if (i == 0) EXPECT_EQ(rowNames(h), (QStringList{"At the market", "Garden", "Kitchen words"}));
    }
    const QString prefix = t("recordings_page.recordingsSortPanel.sortBy.title") + ": ";
    EXPECT_EQ(labels, (QStringList{prefix + t("recordings_page.recordingsSortPanel.sortBy.alphabet.asc"),
                                   prefix + t("recordings_page.recordingsSortPanel.sortBy.alphabet.desc"),
                                   prefix + t("recordings_page.recordingsSortPanel.sortBy.createDate.asc"),
                                   prefix + t("recordings_page.recordingsSortPanel.sortBy.createDate.desc")}));

    // The bar's name opens the player.
    ASSERT_TRUE(h.click(QStringLiteral("playerBarTitle")));
    ASSERT_TRUE(h.waitFor([&] { return appNavigationPod().lastRouteName() == "audioPlayer"; }));
}

// Works on the view model alone, without a screen. The first half removes a recording that is
// playing, the second one that is still being loaded.
TEST_F(RecordingsScreenTest, DeletingThePlayingRecordingStopsThePlayerAndWhileItLoadsDoesNothing) {
    const Recording kitchen = storedList(QStringLiteral("Kitchen words"), 3, 9000);
    const Recording garden = storedList(QStringLiteral("Garden"), 3, 9000);
    source->cached[kitchen.id] = threeTermSession(kitchen.id, QStringLiteral("Kitchen words"));
    run(player->loadAndPlay(QString::number(kitchen.id)));
    RecordingsViewModel view;
    run(view.deleteRecordingTask(kitchen.id));
    EXPECT_EQ(player->state().recordingPlayerState, RecordingPlayerState::stopped);
    // After the stop the player holds no recording, which its state shows as the id -1.
    EXPECT_EQ(player->state().recordingId, -1);
    EXPECT_FALSE(run(recordingsServicePod().getRecordingById(kitchen.id)));

    // While the player loads a recording, its removal does nothing.
    auto hanging = std::make_shared<HangingSessions>();
    playbackSessionSourcePod.overrideWith(hanging);
    // The task is kept and not awaited here, because load stays suspended at the gate until the
    // test opens it.
    auto loading = player->loadRecording(QString::number(garden.id));
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->state().isLoading; }, 5000));
    // The state already names garden while it loads, so the removal below hits the very recording
    // being loaded and not some other one.
    ASSERT_EQ(player->state().recordingId, garden.id);
    run(view.deleteRecordingTask(garden.id));
    EXPECT_TRUE(run(recordingsServicePod().getRecordingById(garden.id)));
    // The gate must open before the task is awaited, or run would wait for good. Awaiting it also
    // ends the load while the gate still exists.
    hanging->gate.setObjectName(QStringLiteral("released"));
    run(std::move(loading));
}

TEST_F(RecordingsScreenTest, ASwipedRowGoesOnlyOnceTheRemovalIsConfirmed) {
    storedList(QStringLiteral("Kitchen words"), 12, 125400);
    // Stored second, so it is the newest and stands at row 0, the row swiped in both passes.
    const Recording garden = storedList(QStringLiteral("Garden"), 15, 59999);
    ScreenHarness h;
    ASSERT_TRUE(openTab(h)) << h.lastErrors().toStdString();
    ASSERT_TRUE(h.waitFor([&] { return rowNames(h).size() == 2; }));
    struct Case {
        const char* button;
        QStringList rowsAfter;
    };
    // Cancel has to come first: it leaves both rows in place, so the second pass can swipe the
    // same row 0 and confirm.
    for (const Case& c : {Case{"cancelButton", {"Garden", "Kitchen words"}}, Case{"confirmButton", {"Kitchen words"}}}) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(h.dragHorizontally(QStringLiteral("recordingItem_0"), -300, 10, 320));
        ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("slidableDeletePanel")) != nullptr; }));
        h.waitForAnimations();
        ASSERT_TRUE(h.click(QStringLiteral("slidableDeletePanel")));
        // The confirm button is in the dialog for both cases, so its presence tells that the
        // dialog is open, and its absence later that it has closed.
        ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("confirmButton")) != nullptr; }));
        h.waitForAnimations();
        EXPECT_EQ(h.text(QStringLiteral("confirmButton")), t("recordings_page.recordingItem.delete"));
        // Two rows remain only in the cancel pass, so the picture is taken once.
        if (c.rowsAfter.size() == 2) h.savePng(QStringLiteral("recording_delete_confirmation"));
        // Only the confirmation removes the recording.
        EXPECT_TRUE(run(recordingsServicePod().getRecordingById(garden.id)));
        ASSERT_TRUE(h.click(QString::fromLatin1(c.button)));
        ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("confirmButton")) == nullptr; }));
        ASSERT_TRUE(h.waitFor([&] { return rowNames(h) == c.rowsAfter; })) << rowNames(h).join(',').toStdString();
    }
    // The row's disappearance shows only the screen's side; this checks that the recording has
    // left the store as well.
    EXPECT_FALSE(run(recordingsServicePod().getRecordingById(garden.id)));
}

// Follows one recording through three taps: the play button before it is loaded, the same button
// once the player holds it, and the row outside the button. Only the middle one stays on the tab.
TEST_F(RecordingsScreenTest, ThePlayButtonAndTheRowPlayPauseOrOpenThePlayer) {
    const Recording kitchen = storedList(QStringLiteral("Kitchen words"), 3, 9000);
    source->cached[kitchen.id] = threeTermSession(kitchen.id, QStringLiteral("Kitchen words"));
    ScreenHarness h;
    ASSERT_TRUE(openTab(h)) << h.lastErrors().toStdString();
    ASSERT_TRUE(h.waitFor([&] { return rowNames(h).size() == 1; }));
    // Looked up afresh at each use, since the row's items may be replaced when the list refreshes.
    // Gives null when there is no row.
    auto playButton = [&] {
        QQuickItem* row = h.find(QStringLiteral("recordingItem_0"));
        return row ? row->findChild<QQuickItem*>(QStringLiteral("recordingPlayButton")) : nullptr;
    };
    // The pop is followed by a wait until the player's route is gone, so that the next click lands
    // on the tab and not on the player.
    auto backToTheTab = [&] {
        appNavigationPod().pop();
        return h.waitFor([&] { return appNavigationPod().lastRouteName() != "audioPlayer"; }) && h.waitForAnimations();
    };

    // A recording that is not the player's loads, plays and opens the player.
    ASSERT_TRUE(h.click(playButton()));
    ASSERT_TRUE(h.waitFor([&] { return appNavigationPod().lastRouteName() == "audioPlayer"; }));
    EXPECT_EQ(player->state().recordingId, kitchen.id);
    EXPECT_EQ(player->state().recordingPlayerState, RecordingPlayerState::playing);
    ASSERT_TRUE(backToTheTab());

    // The player's own recording: its button pauses and plays it where the tab is.
    ASSERT_TRUE(h.waitFor([&] { return playButton() && playButton()->property("icon").toString() == "pauseRound40"; }));
    ASSERT_TRUE(h.click(playButton()));
    ASSERT_TRUE(h.waitFor([&] { return player->state().recordingPlayerState == RecordingPlayerState::paused; }));
    EXPECT_TRUE(h.waitFor([&] { return playButton()->property("icon").toString() == "playRound40"; }));
    EXPECT_NE(appNavigationPod().lastRouteName(), "audioPlayer");

    // The rest of the row opens the player on it without loading it again.
    const auto loads = source->loads.size();
    const int cachedReads = source->cachedReads;
    ASSERT_TRUE(h.click(QStringLiteral("recordingName")));
    ASSERT_TRUE(h.waitFor([&] { return appNavigationPod().lastRouteName() == "audioPlayer"; }));
    EXPECT_EQ(source->loads.size(), loads);
    EXPECT_EQ(source->cachedReads, cachedReads);
    EXPECT_EQ(player->state().recordingId, kitchen.id);
}

TEST_F(RecordingsScreenTest, TheStartCardsPulseInTurnAndATapMarksTheirFeatureRevealed) {
    featureRevealServicePod.overrideWith(std::make_shared<FeatureRevealService>(true, std::make_shared<FeatureRevealRepository>()));
    // With these six revealed beforehand, the story card is the one to pulse when the tab opens.
    // createStory and createList are left unrevealed for the test itself.
    for (auto code : {FeatureRevealCode::wordOfTheDay, FeatureRevealCode::exploreGroups, FeatureRevealCode::typeNecessaryWord,
                      FeatureRevealCode::listOfWords, FeatureRevealCode::manageWords, FeatureRevealCode::groupsSelection})
        run(featureRevealServicePod().revealFeature(code));
    ScreenHarness h;
    ASSERT_TRUE(openTab(h)) << h.lastErrors().toStdString();
    // The wrapper around a card: the card sits in its box, the box in the wrapper.
    auto pulsing = [&](const char* card) {
        // A card that is not found counts as not pulsing, so each negative check follows a wait
        // for the other card's pulse.
        QQuickItem* item = h.find(QString::fromLatin1(card));
        QQuickItem* wrapper = item && item->parentItem() ? item->parentItem()->parentItem() : nullptr;
        return wrapper && wrapper->property("pulsing").toBool();
    };
    ASSERT_TRUE(h.waitFor([&] { return pulsing("startStoryCard"); }));
    EXPECT_FALSE(pulsing("startListCard"));

    ASSERT_TRUE(h.click(QStringLiteral("startStoryCard")));
    // The tap reveals the feature asynchronously, so the service is asked again until it says so.
    // The list's feature must stay unrevealed, or its card would lose its turn.
    ASSERT_TRUE(h.waitFor([&] { return run(featureRevealServicePod().isFeatureRevealed(FeatureRevealCode::createStory)); }));
    EXPECT_FALSE(run(featureRevealServicePod().isFeatureRevealed(FeatureRevealCode::createList)));
    // Back on the tab, the list card's turn has come.
    ASSERT_TRUE(h.click(QStringLiteral("backIconButton")));
    ASSERT_TRUE(h.waitFor([&] { return appNavigationPod().lastRouteName() != "createRecording"; }));
    ASSERT_TRUE(h.waitFor([&] { return pulsing("startListCard"); }));
    EXPECT_FALSE(pulsing("startStoryCard"));
}

TEST_F(RecordingsScreenTest, TheCreateSheetOffersBothKinds) {
    // One stored recording makes the tab show its list, and with it the create button, instead of
    // the two start cards.
    storedList(QStringLiteral("Kitchen words"), 12, 125400);
    ScreenHarness h;
    ASSERT_TRUE(openTab(h)) << h.lastErrors().toStdString();
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("createRecordingButton")) != nullptr; }));
    ASSERT_TRUE(h.click(QStringLiteral("createRecordingButton")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("recordingCreateModal")) != nullptr; }));
    h.waitForAnimations();
    EXPECT_TRUE(h.find(QStringLiteral("sheetStoryCard")));
    EXPECT_TRUE(h.find(QStringLiteral("sheetListCard")));
    h.savePng(QStringLiteral("recording_create_sheet"));
    ASSERT_TRUE(h.click(QStringLiteral("sheetListCard")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("createRecordingScreen")) != nullptr; }));
    // The sheet has to close as the picker opens, otherwise it would lie over it or still be there
    // on the way back.
    EXPECT_FALSE(h.find(QStringLiteral("recordingCreateModal")));
    // The number tells that the kind went along with the route: 10 is the list's minimum, a
    // story's is 5.
    EXPECT_EQ(h.text(QStringLiteral("createRecordingHeaderText")), i18nServicePod().translatePlural(QStringLiteral("recordings_page.selectWordsOrUseRandom"), 10, {QStringLiteral("10")}));
}

// ---- the picker ----

class CreateRecordingScreenTest : public RecordingsScreenTest {
protected:
    // Goes to the tab before pushing the picker, so that the back button has a screen to return
    // to. `type` is "story" or "list" and travels as the route's extra argument.
    bool openPicker(ScreenHarness& h, const QString& type) {
        if (!h.loadRootView()) return false;
        if (!appNavigationPod().go(QStringLiteral("/audio"))) return false;
        if (!appNavigationPod().pushNamed(QStringLiteral("createRecording"), {}, type)) return false;
        return h.waitFor([&] { return h.find(QStringLiteral("createRecordingScreen")) != nullptr; }) && h.waitForAnimations();
    }
    // Gives null when the row does not exist, which the tests also use to see that a filtered list
    // has become shorter.
    QQuickItem* term(ScreenHarness& h, int i) { return h.find(QStringLiteral("recordingTerm_") + QString::number(i)); }
};

TEST_F(CreateRecordingScreenTest, AStoryWithFourPickedCannotGoOn) {
    const auto terms = storedTerms(8, QStringLiteral("word "));
    showTerms(terms);
    ScreenHarness h;
    ASSERT_TRUE(openPicker(h, QStringLiteral("story"))) << h.lastErrors().toStdString();
    // Rows are created as needed, so the eighth may not exist in a short window. The fourth is
    // enough, as the test clicks rows 0 to 3.
    ASSERT_TRUE(h.waitFor([&] { return term(h, 7) != nullptr || term(h, 3) != nullptr; }));
    EXPECT_EQ(h.text(QStringLiteral("pickRandomButton")), i18nServicePod().translatePlural(QStringLiteral("recordings_page.pickRandomWords"), 5, {QStringLiteral("5")}));
    EXPECT_FALSE(h.find(QStringLiteral("createRecordingFooter")));
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(h.click(term(h, i)));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("createRecordingFooter")) != nullptr; }));
    EXPECT_EQ(recordingCreateStateProvider().state().words.size(), 4u);
    EXPECT_EQ(h.text(QStringLiteral("createRecordingFooter")), StringExt::capitalize(t("common.actions.continue")) + " (4)");
    h.waitForAnimations();
    h.savePng(QStringLiteral("create_recording_screen_story"));

    // Below the minimum the button is shown and takes the tap, but the answer is a toast naming
    // the 5 words needed, and the route stays the same.
    ASSERT_TRUE(h.click(QStringLiteral("createRecordingFooter")));
    EXPECT_EQ(toasts->infos, QStringList{i18nServicePod().translatePlural(QStringLiteral("recordings_page.infoToast.selectWords"), 5, {QStringLiteral("5")})});
    EXPECT_EQ(appNavigationPod().lastRouteName(), "createRecording");

    // Tapping a picked term removes it; the search narrows by text or translation.
    ASSERT_TRUE(h.click(term(h, 0)));
    EXPECT_EQ(recordingCreateStateProvider().state().words.size(), 3u);
    // The query is kept in lower case, so capitals match too. Of "word 01" to "word 08" only one
    // contains "word 07", which leaves row 0 and no row 1.
    h.type(QStringLiteral("WORD 07"), QStringLiteral("wordListScreenSearchInput"));
    ASSERT_TRUE(h.waitFor([&] { return term(h, 1) == nullptr && term(h, 0) != nullptr; }));
    EXPECT_EQ(wordListContextPod().context().state().searchQuery, "word 07");

    // Back empties the picks.
    ASSERT_TRUE(h.click(QStringLiteral("backIconButton")));
    ASSERT_TRUE(h.waitFor([&] { return appNavigationPod().lastRouteName() != "createRecording"; }));
    // The picks live in a provider shared between screens, so without this emptying the next visit
    // would start with the three left here.
    EXPECT_TRUE(recordingCreateStateProvider().state().words.empty());
}

TEST_F(CreateRecordingScreenTest, TheLastTermScrollsClearOfTheFooterButton) {
    const auto terms = storedTerms(14, QStringLiteral("word "));
    showTerms(terms);
    // One pick before opening is enough to bring up the footer, whose overlap with the list is
    // what this test measures.
    recordingCreateStateProvider().addWord(terms.front());
    ScreenHarness h;
    ASSERT_TRUE(openPicker(h, QStringLiteral("list"))) << h.lastErrors().toStdString();
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("createRecordingFooter")) != nullptr; }));
    QQuickItem* list = h.find(QStringLiteral("createRecordingTerms"));
    ASSERT_TRUE(list);
    // Flicked as far as it goes.
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    // Pushes the content far beyond its end; returnToBounds then brings it back to the furthest
    // position the list allows, just as a hard flick would end.
    list->setProperty("contentY", list->property("contentY").toDouble() + 10000);
    QMetaObject::invokeMethod(list, "returnToBounds");
    ASSERT_TRUE(h.waitFor([&] { return term(h, 13) != nullptr; }));
    h.waitForAnimations();
    // The bottom edge of the last term and the top edge of the footer are both taken in scene
    // coordinates, where y grows downwards. The term is clear when its bottom is not greater than
    // the footer's top.
    const double lastBottom = term(h, 13)->mapToScene(QPointF(0, term(h, 13)->height())).y();
    const double footerTop = h.find(QStringLiteral("createRecordingFooter"))->mapToScene(QPointF(0, 0)).y();
    EXPECT_LE(lastBottom, footerTop);
    EXPECT_EQ(h.qmlWarnings().join(QLatin1Char('\n')).toStdString(), "");
}

// In the picked-first order a deselected term leaves the picked block: it moves as one row,
// and the list neither jumps to its top nor shifts the rows above it.
TEST_F(CreateRecordingScreenTest, DeselectingAfterAScrollKeepsTheViewWhereItWas) {
    // With words 01 to 20 picked, rows 0 to 19 form the picked block and row 15 is "Word 16".
    // Deselecting it leaves 19 picks: "Word 17" moves up to row 15, and "Word 16" lands at row 19,
    // the first after the block.
    const auto terms = storedTerms(40, QStringLiteral("word "));
    showTerms(terms);
    for (int i = 0; i < 20; ++i) recordingCreateStateProvider().addWord(terms[std::size_t(i)]);
    recordingsServicePod().toggleAudioWordsSortBy(AudioWordsSortBy::selectedFirst);
    ScreenHarness h;
    ASSERT_TRUE(openPicker(h, QStringLiteral("list"))) << h.lastErrors().toStdString();
    QQuickItem* list = h.find(QStringLiteral("createRecordingTerms"));
    ASSERT_TRUE(list);
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 12), Q_ARG(int, 1 /* ListView.Beginning */));
    ASSERT_TRUE(h.waitFor([&] { return term(h, 12) != nullptr && term(h, 15) != nullptr; }));
    // The positions below are the baseline for exact comparisons, so the view must have come to
    // rest before they are read.
    h.settle();
    auto sceneY = [&](int i) { return term(h, i)->mapToScene(QPointF(0, 0)).y(); };
    const double contentY = list->property("contentY").toDouble();
    const double aboveY = sceneY(13);
    const QString aboveText = term(h, 13)->property("text").toString();
    ASSERT_EQ(term(h, 15)->property("text").toString(), "Word 16");

    ASSERT_TRUE(h.click(term(h, 15)));
    ASSERT_TRUE(h.waitFor([&] { return recordingCreateStateProvider().state().words.size() == 19u; }));
    // The picks change before the rows are redrawn, so the count alone is not enough: the test
    // also waits for the next term to reach row 15.
    ASSERT_TRUE(h.waitFor([&] { return term(h, 15) && term(h, 15)->property("text").toString() == "Word 17"; }));
    h.waitForAnimations();
    // Compared without a tolerance: a jump to the top or a shift by a single pixel fails. Row 13
    // lies above the deselected one, so its text and place must not change either.
    EXPECT_EQ(list->property("contentY").toDouble(), contentY);
    EXPECT_EQ(term(h, 13)->property("text").toString(), aboveText);
    EXPECT_EQ(sceneY(13), aboveY);
    // The term now stands first among the terms not picked.
    ASSERT_TRUE(term(h, 19));
    EXPECT_EQ(term(h, 19)->property("text").toString(), "Word 16");
    EXPECT_FALSE(term(h, 19)->property("picked").toBool());
}

TEST_F(CreateRecordingScreenTest, TheSelectorCountsThePickedTermsOfEachList) {
    std::vector<WordIsar> members;
    // The terms are stored before the list that links to them is written.
    for (int i = 0; i < 30; ++i) members.push_back(storeTerm(course, QStringLiteral("kitchen %1").arg(i)));
    WordList kitchen = WordList::create(QStringLiteral("Kitchen"), {.course = course});
    kitchen.words = members;
    WordList empty = WordList::create(QStringLiteral("Empty"), {.course = course});
    db().writeTxn([&] {
        WordListLinks::putWithLinks(db(), kitchen);
        WordListLinks::putWithLinks(db(), empty);
    });
    // The picks are fresh copies of the stored terms, so the selector's count cannot rest on
    // comparing pointers. 12 of the 30 members are picked, hence "12/30".
    for (int i = 0; i < 12; ++i) recordingCreateStateProvider().addWord(std::make_shared<WordIsar>(members[std::size_t(i)]));
    ScreenHarness h;
    ASSERT_TRUE(openPicker(h, QStringLiteral("list"))) << h.lastErrors().toStdString();
    ASSERT_TRUE(h.click(QStringLiteral("audioListWordSelector")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("listSelectorRow_1")) != nullptr; }));
    h.waitForAnimations();
    EXPECT_FALSE(h.find(QStringLiteral("listSelectorRow_2")));  // the empty list is not offered
    // Returns the first counter's text, or an empty string when the row has no counter. The row
    // itself must exist, which the wait for row 1 ensures before the first call.
    auto countOf = [&](int i) {
        for (auto* c : h.find(QStringLiteral("listSelectorRow_") + QString::number(i))->findChildren<QQuickItem*>(QStringLiteral("listSelectorCount")))
            return c->property("text").toString();
        return QString();
    };
    EXPECT_EQ(countOf(0), "");
    EXPECT_EQ(countOf(1), "12/30");
    EXPECT_TRUE(h.find(QStringLiteral("listSelectorRow_0"))->property("border").isValid());
    h.savePng(QStringLiteral("list_create_selector"));

    ASSERT_TRUE(h.click(QStringLiteral("listSelectorRow_1")));
    // Picking a row has two effects that are awaited separately: the shared word list context
    // switches to that list, and the selector closes.
    ASSERT_TRUE(h.waitFor([&] { return wordListContextPod().context().state().currentWordListId == kitchen.id; }));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("listCreateSelectorModal")) == nullptr; }));
}

TEST_F(CreateRecordingScreenTest, ATakenNameKeepsTheSheetWithItsError) {
    storedList(QStringLiteral("Pets"), 3, 9000);
    // Ten picks meet a list's minimum, so the footer opens the name sheet instead of answering
    // with a toast. "Pets" is stored beforehand so that the name is taken.
    const auto terms = storedTerms(10, QStringLiteral("pet "));
    showTerms(terms);
    for (const auto& w : terms) recordingCreateStateProvider().addWord(w);
    ScreenHarness h;
    ASSERT_TRUE(openPicker(h, QStringLiteral("list"))) << h.lastErrors().toStdString();
    ASSERT_TRUE(h.click(QStringLiteral("createRecordingFooter")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("addListNameModal")) != nullptr; }));
    h.waitForAnimations();
    // The outlined field: the outline-variant border of the outlined preset on the sheet's
    // colour, its radius, no placeholder (only the counter shows in the empty field).
    const InputDecoration outlined = AppInputDecorationV1::outlinedFloatInside();
    QQuickItem* frame = h.find(QStringLiteral("recordingNameFrame"));
    ASSERT_TRUE(frame);
    // The border is a grouped property, reached as an object of its own. It is read anew at each
    // call because its colour differs between the normal and the error state.
    const auto border = [&] { return frame->property("border").value<QObject*>(); };
    EXPECT_DOUBLE_EQ(frame->property("radius").toDouble(), outlined.enabledBorder->radii.topLeft);
    EXPECT_DOUBLE_EQ(border()->property("width").toDouble(), outlined.enabledBorder->side.width);
    EXPECT_EQ(border()->property("color").value<QColor>(), outlined.enabledBorder->side.color);
    QStringList shown;
    // Gathers the text of each visible item inside the frame, empty strings included. A
    // placeholder would show up as a further entry and break the comparison.
    for (auto* text : frame->findChildren<QQuickItem*>())
        if (text->isVisible() && text->property("text").isValid()) shown << text->property("text").toString();
    EXPECT_EQ(shown, (QStringList{QString(), QStringLiteral("0/32")}));  // the empty field and the counter
    h.savePng(QStringLiteral("recording_name_sheet"));
    h.type(QStringLiteral("Pets"), QStringLiteral("recordingNameField"));
    ASSERT_TRUE(h.click(QStringLiteral("createListButton")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("recordingNameError")) != nullptr; }));
    EXPECT_EQ(h.text(QStringLiteral("recordingNameError")), t("audio.recording.error.name_already_taken"));
    // The refused name must not start the making: the route is still the picker's, with the sheet
    // open over it.
    EXPECT_EQ(appNavigationPod().lastRouteName(), "createRecording");
    EXPECT_EQ(border()->property("color").value<QColor>(), outlined.errorBorder->side.color);
    h.waitForAnimations();
    h.savePng(QStringLiteral("recording_name_sheet_error"));

    // Typing clears the error.
    h.type(QStringLiteral("!"), QStringLiteral("recordingNameField"));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("recordingNameError")) == nullptr; }));
}

// A save that never ends, so that the loader keeps rising.
class EndlessSave final : public RecordingCreateNotifier {
public:
    EndlessSave() : RecordingCreateNotifier(50) {}
    QCoro::Task<std::optional<QString>> saveRecording() override {
        // The test never renames this gate, so the coroutine stays suspended here and the loader
        // is not told of an end.
        co_await qCoro(&gate, &QObject::objectNameChanged);
        co_return std::nullopt;
    }
    QObject gate;
};

TEST_F(CreateRecordingScreenTest, TheLoaderFillsThePieFromTwelveOClock) {
    auto clock = std::make_shared<ManualClock>(Instant::fromMillis(1'700'000'000'000));
    // The clock and the notifier are both replaced before the loader screen is loaded, so that it
    // starts on them. The base TearDown clears the notifier's override again.
    clockPod.overrideWith(clock);
    auto save = std::make_shared<EndlessSave>();
    save->setRecordingType(RecordingType::list);
    recordingCreateStateProvider.overrideWith(save);
    ScreenHarness h;
    // Loads this one screen by its file, without the root view or navigation, so nothing can lead
    // away from it during the check.
    ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/audio/CreateRecordingLoaderScreen.qml"))) << h.lastErrors().toStdString();
    // The time jumps by 12 seconds at once, so the test does not have to wait for them. The
    // progress is then about 0.496, and the picture shows a pie filled to just under half.
    clock->advanceSeconds(12);
    ASSERT_TRUE(h.waitFor([&] {
        return h.find(QStringLiteral("createRecordingProgress"))->property("progress").toDouble() > 0.49;
    }));
    EXPECT_NEAR(h.find(QStringLiteral("createRecordingProgress"))->property("progress").toDouble(), 0.496, 0.002);
    EXPECT_EQ(h.text(QStringLiteral("createRecordingTitle")), t("recordings_page.audioListCreation"));
    h.savePng(QStringLiteral("create_recording_loader"));
}

}  // namespace
}  // namespace tavirol::test
