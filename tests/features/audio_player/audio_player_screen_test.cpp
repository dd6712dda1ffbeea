// The player screens drawn offscreen over a notifier with fake players, controls and
// sessions: the list playing, loading and without examples, the story, the speed button and
// its six drawn labels, and the player's listening settings page. Pictures go to <build>/screenshots/.
#include "core/navigation/app_navigation.h"
#include "core/theme/app_theme.h"
#include "features/audio_player/audio_list_settings_view_model.h"
#include "platform/toast_presenter.h"
#include "services/i18n/i18n_service.h"
#include "shared/repository_test_base.h"
#include "shared/services/audio_list_settings_service.h"
#include "shared/services/player_service/app_audio_session_coordinator.h"
#include "shared/services/player_service/player_service.h"
#include "shared/services/user_preference_service.h"
#include "support/fake_audio.h"
#include "support/fake_media_controls.h"
#include "support/fake_playback_sessions.h"
#include "support/fake_share_sheet.h"
#include "support/screen_harness.h"
#include "support/signed_in_user.h"
#include "shared/utils/duration_formatter.h"
#include "support/build_paths.h"
#include "support/test_environment.h"

#include <QFile>
#include <QPainterPath>
#include <QQuickItem>
#include <QSvgRenderer>
#include <QTest>

namespace tavirol::test {
namespace {

using namespace std::chrono_literals;

// A test first puts a session into the source, then calls the notifier, then moves time by
// emitting positions from the fake sound player, and only then reads the loaded screen. The
// notifier is shared through its provider, so a screen loaded later shows the state the test has
// already reached. Nothing advances the position by itself: a test that needs another moment has
// to emit it.
class AudioPlayerScreenTest : public RepositoryTest {
protected:
    void SetUp() override {
        RepositoryTest::SetUp();
        loadClosedLoopbackEnvironment();
        signInAnonymously(QStringLiteral("u1"));
        // The overrides are in place before the notifier is built further down, so whatever it
        // looks up through these pods, at construction or later, is the fake.
        audioSessionPod.overrideWith(std::make_shared<FakeAudioSession>());
        soundPlayerFactoryPod.overrideWith(factory);
        appAudioSessionCoordinatorPod.overrideWith(std::make_shared<AppAudioSessionCoordinator>(AudioSessionCoordinatorSettings{5ms}));
        audioPlayerServicePod.overrideWith(
            std::make_shared<PlayerService>([](const QString& e) { return QStringLiteral("sounds/") + e + QStringLiteral(".mp3"); }));
        mediaControlsPod.overrideWith(controls);
        playbackSessionSourcePod.overrideWith(source);
        toastPresenterPod.overrideWith(toasts);
        run(userPreferencesPod().ready());
        // Recording 7 has both a cached and a rendered session, recording 8 only a rendered one.
        // Loading 7 is therefore answered from the cache and leaves no entry in source->loads,
        // which the settings test relies on.
        source->cached[7] = threeTermSession(7, QStringLiteral("Kitchen words"));
        source->rendered[7] = threeTermSession(7, QStringLiteral("Kitchen words"));
        source->rendered[8] = threeTermSession(8, QStringLiteral("Garden words"));
        // The notifier's waits go through a function of the fixture, so a test can see in
        // waits.asked that one was requested and hold the player at that point.
        notifier = std::make_shared<AudioPlayerNotifier>(AudioPlayerSettings{.wait = waits.function()});
        audioPlayerStateProvider.overrideWith(notifier);
        // The controls become ready asynchronously, so the event loop runs for up to 5 s here; a
        // test that started earlier could act on a player that is still being set up.
        ASSERT_TRUE(QTest::qWaitFor([&] { return notifier->controlsReady(); }, 5000));
    }
    // The animations are waited for only when the file has loaded. On false the caller prints
    // lastErrors(), which tells a QML error from a slow screen.
    bool loadPlayer(ScreenHarness& h) {
        return h.loadModuleFile(QStringLiteral("features/audio_player/AudioPlayerScreen.qml")) && h.waitForAnimations();
    }
    // Looked up on each call and dereferenced at once, so the notifier must already have created
    // the player with this id.
    FakeSoundPlayer& player() { return *factory->byId(QStringLiteral("recording_player")); }
    // Emits the player's own signal, so the position takes the same way into the notifier as one
    // reported during playback. The call only delivers the value; what the screen makes of it may
    // need a waitFor.
    void position(qint64 ms) { emit player().positionChanged(ms); }
    static QString t(const char* key) { return i18nServicePod().translate(QString::fromLatin1(key)); }
    // Whether the app bar's back button shows the down arrow in place of the chevron.
    static bool showsDownArrow(ScreenHarness& h) {
        QQuickItem* image = h.find(QStringLiteral("backIconImage"));
        // Only the end of the URL is compared, so the folder and scheme of the icon do not matter.
        // A missing button or image gives false instead of a crash.
        return h.find(QStringLiteral("backIconButton")) && image &&
               image->property("source").toUrl().toString().endsWith(QStringLiteral("/down_32.svg"));
    }
    // A missing item gives an invalid QColor, which differs from any real colour. Tests that
    // compare colours with EXPECT_NE therefore wait for the cards first.
    static QColor colorOf(QQuickItem* item) { return item ? item->property("color").value<QColor>() : QColor(); }
    // The item's line with the objectName inside the card of the index.
    QQuickItem* line(ScreenHarness& h, int index, const char* name) {
        // The cards repeat the same object names for their lines, so the search starts at the card
        // and not at the window. The result is null while the card has not been created, which
        // lets callers use it as a waitFor condition.
        QQuickItem* card = h.find(QStringLiteral("audioListItem_") + QString::number(index));
        if (!card) return nullptr;
        for (auto* child : card->findChildren<QQuickItem*>(QString::fromLatin1(name))) return child;
        return nullptr;
    }

    std::shared_ptr<FakeSoundPlayerFactory> factory = std::make_shared<FakeSoundPlayerFactory>();
    std::shared_ptr<FakeMediaControls> controls = std::make_shared<FakeMediaControls>();
    std::shared_ptr<FakePlaybackSessionSource> source = std::make_shared<FakePlaybackSessionSource>();
    std::shared_ptr<FakeToastPresenter> toasts = std::make_shared<FakeToastPresenter>();
    // Declared before the notifier, which takes its wait function from here: members are destroyed
    // in reverse order, so the fixture drops its reference to the notifier first.
    ManualWaits waits;
    std::shared_ptr<AudioPlayerNotifier> notifier;
};

TEST_F(AudioPlayerScreenTest, TheListPlaysAndTheSpokenLineTakesTheAccentColour) {
    run(notifier->loadRecording(QStringLiteral("7")));
    // The argument is the id of a part, not its index: 72 is the second part of recording 7, shown
    // as card 1. With 3000 ms to an item it spans 3000 to 6000, and the 4500 emitted next lies
    // 1500 ms into it.
    run(notifier->playAudioListItems(72));
    position(4500);  // item 2 speaks its translation
    ScreenHarness h;
    ASSERT_TRUE(loadPlayer(h)) << h.lastErrors().toStdString();
    ASSERT_TRUE(h.find(QStringLiteral("audioListScreen")));
    EXPECT_EQ(h.text(QStringLiteral("appBarMarqueeTitle")), "Kitchen words");
    // The player closes downwards: a down arrow in place of the back chevron.
    EXPECT_TRUE(showsDownArrow(h));
    // Card 2 is the last of the three; once its term exists the colours of cards 0 and 1 can be
    // compared without reading a missing item.
    ASSERT_TRUE(h.waitFor([&] { return line(h, 2, "itemTerm") != nullptr; }));
    // The accent is read from the spoken line itself, not from the theme. It has to differ from
    // the same line in the card before it and from the term in its own card, which together show
    // that one line is lit and not a whole column or card.
    const QColor accent = colorOf(line(h, 1, "itemTranslation"));
    EXPECT_NE(accent, colorOf(line(h, 0, "itemTranslation")));
    EXPECT_NE(colorOf(line(h, 1, "itemTerm")), accent);
    // The current card's own background changes too, apart from the colour of its lines.
    EXPECT_NE(colorOf(h.find(QStringLiteral("audioListItem_1"))), colorOf(h.find(QStringLiteral("audioListItem_0"))));
    // The expected texts go through the app's formatter, so this checks which times are shown and
    // not how they are written. The total is three items of 3000 ms.
    EXPECT_EQ(h.text(QStringLiteral("elapsedText")), DurationFormatter::format(std::chrono::milliseconds(4500)));
    EXPECT_EQ(h.text(QStringLiteral("totalText")), DurationFormatter::format(std::chrono::milliseconds(9000)));
    h.savePng(QStringLiteral("audio_list_screen_playing"));
    // The story screen beside it reads none of the list's items.
    EXPECT_EQ(h.qmlWarnings().join(QLatin1Char('\n')).toStdString(), "");

    // A tap on a card plays from it.
    ASSERT_TRUE(h.click(QStringLiteral("audioListItem_2")));
    // Card 2 starts at 2 x 3000 = 6000 ms. The tap reaches the player asynchronously, so its
    // recorded steps are polled.
    ASSERT_TRUE(h.waitFor([&] { return player().steps.contains(QStringLiteral("seek 6000")); }));
}

TEST_F(AudioPlayerScreenTest, WhileTheNextRecordingLoadsTheListShowsTheSkeletonAndTheRing) {
    // The order of this list decides what follows: when 7 ends, 8 is the next recording to load.
    source->recordings = {listRecording(7, "Kitchen words"), listRecording(8, "Garden words")};
    run(notifier->loadAndPlay(QStringLiteral("7")));
    // 9000 ms is the end of recording 7, which sends the notifier on to the next one.
    position(9000);
    // A requested wait shows that the notifier has left recording 7 and is between the two. The
    // test never completes that wait, so the screen stays in the loading state for all the checks
    // below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !waits.asked.empty(); }, 5000));
    ScreenHarness h;
    ASSERT_TRUE(loadPlayer(h)) << h.lastErrors().toStdString();
    QQuickItem* skeleton = h.find(QStringLiteral("audioListSkeleton"));
    QQuickItem* panel = h.find(QStringLiteral("audioPlayerPanel"));
    ASSERT_TRUE(skeleton && panel);
    // The skeleton ends above the player panel and cuts its last card there.
    EXPECT_TRUE(skeleton->clip());
    // Both edges are mapped to the scene because the two items need not share a parent; their own
    // y values could not be compared.
    EXPECT_LE(skeleton->mapToScene(QPointF(0, skeleton->height())).y(), panel->mapToScene(QPointF(0, 0)).y());
    EXPECT_TRUE(h.find(QStringLiteral("playPauseLoadingRing")));
    EXPECT_FALSE(h.find(QStringLiteral("audioListItems")));
    // Recording 7 had reached 9000 of 9000 ms, so empty times and a slider at 0 also show that
    // nothing of it is left over.
    EXPECT_EQ(h.text(QStringLiteral("elapsedText")), "");
    EXPECT_EQ(h.text(QStringLiteral("totalText")), "");
    EXPECT_EQ(h.find(QStringLiteral("audioPlayerSlider"))->property("value").toDouble(), 0.0);
    h.settle();
    h.savePng(QStringLiteral("audio_list_screen_loading"));
    // The play button ignores taps while loading.
    const auto steps = player().steps;
    ASSERT_TRUE(h.click(QStringLiteral("playPauseButton")));
    // Gives the tap time to take effect before the steps are compared; without it the test could
    // pass simply because the click had not been handled yet. The steps were copied before the
    // click, so the comparison is not made with the live list.
    h.settle();
    EXPECT_EQ(player().steps, steps);
}

TEST_F(AudioPlayerScreenTest, LinesTheRenderSpecDoesNotSpeakOrThatAreEmptyAreHidden) {
    // Cards 0 and 1 have an example that only the render spec hides, card 2 has none at all. Card
    // 1 also lacks its translation, while card 2 has one, so both reasons for hiding a line are
    // covered next to a line that stays.
    AudioPlaybackSession s = listSession(
        9, QStringLiteral("Without examples"),
        {listPart(91, QStringLiteral("el pan"), QStringLiteral("the bread"), QStringLiteral("Compro pan.")),
         listPart(92, QStringLiteral("la leche"), QString(), QStringLiteral("La leche está fría.")),
         listPart(93, QStringLiteral("el queso"), QStringLiteral("the cheese"), QString())});
    s.renderSpec.playExample = false;
    // The spec is changed before this line because the source gets a copy of the session; a later
    // change to s would not reach it.
    source->cached[9] = s;
    run(notifier->loadRecording(QStringLiteral("9")));
    ScreenHarness h;
    ASSERT_TRUE(loadPlayer(h)) << h.lastErrors().toStdString();
    ASSERT_TRUE(h.waitFor([&] { return line(h, 2, "itemTerm") != nullptr; }));
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(line(h, i, "itemExample")->isVisible()) << i;
    // The item exists and is merely invisible, so the null check in line() is not what is tested.
    // isVisible() is also false below a hidden parent; the visible translation of card 2 in the
    // next check shows that such lines are not hidden as a group.
    EXPECT_FALSE(line(h, 1, "itemTranslation")->isVisible());
    EXPECT_TRUE(line(h, 2, "itemTranslation")->isVisible());
    h.savePng(QStringLiteral("audio_list_screen_no_example"));
}

TEST_F(AudioPlayerScreenTest, TheStoryEmphasisesTheSpokenParagraph) {
    source->cached[5] = storySession(
        5, QStringLiteral("A day at the market"),
        {QStringLiteral("Ana va al mercado por la mañana. Compra pan y queso."),
         QStringLiteral("El vendedor sonríe y le da una manzana."),
         QStringLiteral("Después, Ana vuelve a casa con su cesta llena.")});
    run(notifier->loadRecording(QStringLiteral("5")));
    // 52 is the id of the second paragraph, drawn as storyParagraph_1, and 3500 ms falls within
    // it.
    run(notifier->playStory(52));
    position(3500);
    ScreenHarness h;
    ASSERT_TRUE(loadPlayer(h)) << h.lastErrors().toStdString();
    ASSERT_TRUE(h.find(QStringLiteral("audioStoryScreen")));
    // The list settings button belongs to the list only; a story does not offer it.
    EXPECT_FALSE(h.find(QStringLiteral("listSettingsButton")));
    EXPECT_TRUE(showsDownArrow(h));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("storyParagraph_1")) != nullptr; }));
    // The paragraph being spoken carries the spoken text in currentSegment and the others an empty
    // string, so the emphasis can be checked without reading colours.
    EXPECT_EQ(h.find(QStringLiteral("storyParagraph_1"))->property("currentSegment").toString(),
              "El vendedor sonríe y le da una manzana.");
    EXPECT_EQ(h.find(QStringLiteral("storyParagraph_0"))->property("currentSegment").toString(), "");
    h.savePng(QStringLiteral("audio_story_screen"));
    // The list screen beside it reads none of the story's paragraphs.
    EXPECT_EQ(h.qmlWarnings().join(QLatin1Char('\n')).toStdString(), "");
}

TEST_F(AudioPlayerScreenTest, TheListScrollsAlongWithThePlayback) {
    // Twelve cards keep the last one out of view for the steps below. With it in view the list
    // would stop following and the expected resting places would not be reached. Ids run from 100
    // to 111, so card i has id 100 + i.
    std::vector<AudioListPart> parts;
    for (int i = 0; i < 12; ++i)
        parts.push_back(listPart(100 + i, QStringLiteral("término %1").arg(i), QStringLiteral("term %1").arg(i),
                                 QStringLiteral("Un ejemplo con el término %1.").arg(i)));
    source->cached[10] = listSession(10, QStringLiteral("Twelve terms"), parts);
    run(notifier->loadRecording(QStringLiteral("10")));
    run(notifier->playAudioListItems(100));
    ScreenHarness h;
    ASSERT_TRUE(loadPlayer(h)) << h.lastErrors().toStdString();
    auto* list = h.find(QStringLiteral("audioListItems"));
    ASSERT_TRUE(list);
    ASSERT_TRUE(h.waitFor([&] { return line(h, 2, "itemTerm") != nullptr; }));
    // The leading edge of a card as a fraction of the list's height.
    auto leading = [&](int i) {
        // The position is mapped to the list and not to its content, so it changes as the content
        // scrolls. A card that has not been created gives -1, at least 1.2 away from the
        // alignments used here, so a wait goes on instead of matching by chance.
        QQuickItem* card = h.find(QStringLiteral("audioListItem_") + QString::number(i));
        return card ? (card->mapToItem(list, QPointF(0, 0)).y()) / list->height() : -1.0;
    };
    struct Step {
        int index;
        double alignment;  // where the current card comes to rest; < 0: the list stays
    };
    // Playback starts at card 0. Card 1 leaves the list where it is, card 2 comes to rest a fifth
    // of the way down, and from card 3 on the resting place is 0.3.
    const Step steps[] = {{1, -1}, {2, 0.2}, {3, 0.3}, {4, 0.3}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.index);
        // Read before the position moves on, as the reference for the step in which the list must
        // stay still.
        const double contentBefore = list->property("contentY").toDouble();
        // 500 ms into a card is its first line: for card 2 that is 6500 ms, and the current id
        // becomes 102.
        position(step.index * 3000 + 500);
        ASSERT_TRUE(h.waitFor([&] { return notifier->state().currentAudioId == 100 + step.index; }));
        // A scroll that should not happen would only show after some frames, so the animations run
        // out before contentY is compared.
        h.waitForAnimations();
        if (step.alignment < 0) {
            EXPECT_DOUBLE_EQ(list->property("contentY").toDouble(), contentBefore);
        } else {
            // The alignment is a fraction of the list's height, so the tolerance of 0.01 is one
            // hundredth of that height.
            ASSERT_TRUE(h.waitFor([&] { return std::abs(leading(step.index) - step.alignment) < 0.01; }))
                << "card " << step.index << " rests at " << leading(step.index);
        }
        // The card's next lines light up in place: the list does not jump back.
        const double rested = list->property("contentY").toDouble();
        // 2500 ms into the card is its third line, the example: 8500 ms for card 2. The current
        // card stays the same, so a change of line alone must not start a new scroll.
        position(step.index * 3000 + 2500);
        ASSERT_TRUE(h.waitFor([&] { return notifier->state().currentSegmentType == QStringLiteral("exampleOfUseAudio"); }));
        h.waitForAnimations();
        EXPECT_DOUBLE_EQ(list->property("contentY").toDouble(), rested);
    }
    EXPECT_EQ(h.qmlWarnings().join(QLatin1Char('\n')).toStdString(), "");
}

// The recording's name in the app bar keeps the title size: a long one scrolls sideways
// (neither shrunk nor elided), a short one stands still in the middle.
TEST_F(AudioPlayerScreenTest, ALongNameKeepsItsSizeAndScrollsInTheAppBar) {
    const QString longName = QStringLiteral("Everything in Grandma's kitchen!");
    // Guards the test data: whether the name overflows the app bar depends on its length, so an
    // edit that shortens it fails here and not in a puzzling check further down.
    ASSERT_EQ(longName.size(), 32);
    struct Case {
        const char* name;
        AudioPlaybackSession session;
        const char* screen;
        bool scrolls;
        const char* picture;
    };
    // Both kinds of screen are covered, as each shows the recording's name in an app bar. The
    // three cases share id 9, and a null picture means that no screenshot is saved.
    const Case cases[] = {
        {"a long list name", threeTermSession(9, longName), "audioListScreen", true, "audio_list_screen_long_title"},
        {"a long story name", storySession(9, longName, {QStringLiteral("Ana va al mercado.")}), "audioStoryScreen", true,
         nullptr},
        {"a short list name", threeTermSession(9, QStringLiteral("Kitchen words")), "audioListScreen", false, nullptr},
    };
    const double titleSize = *tavirolAppTheme().textTheme.titleMedium.size;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the session of the round before, and has to come before loadRecording, which
        // reads it. The harness is created after the load, so each case gets a fresh screen.
        source->cached[9] = c.session;
        run(notifier->loadRecording(QStringLiteral("9")));
        ScreenHarness h;
        ASSERT_TRUE(loadPlayer(h)) << h.lastErrors().toStdString();
        ASSERT_TRUE(h.find(QString::fromLatin1(c.screen)));
        QQuickItem* marquee = h.find(QStringLiteral("appBarMarqueeTitle"));
        ASSERT_TRUE(marquee);
        // The marquee takes the place of the plain title; finding both would mean that the name is
        // drawn twice.
        EXPECT_FALSE(h.find(QStringLiteral("appBarTitle")));
        EXPECT_EQ(marquee->property("text").toString(), c.session.recording.recording.name);
        // QList::value(0) gives a null pointer for an empty list, which the assertion below
        // reports.
        QQuickItem* label = marquee->findChildren<QQuickItem*>(QStringLiteral("marqueeText")).value(0);
        ASSERT_TRUE(label);
        EXPECT_DOUBLE_EQ(label->property("font").value<QFont>().pixelSize(), titleSize);
        EXPECT_EQ(label->property("elide").toInt(), int(Qt::ElideNone));
        // The property is waited for in both directions, since scrolling is decided only once the
        // label has been laid out.
        EXPECT_TRUE(h.waitFor([&] { return marquee->property("scrolling").toBool() == c.scrolls; }));
        if (!c.scrolls) {
            QQuickItem* slot = marquee->parentItem();
            // A short name is centred by comparing the middles of the marquee and its slot, with
            // half a point allowed for rounding.
            EXPECT_NEAR(marquee->x() + marquee->width() / 2, slot->width() / 2, 0.5);
        } else {
            // The text overflows its window, which is what makes scrolling necessary. Together
            // with the font size and elide mode checked above, it rules out a name squeezed to
            // fit.
            EXPECT_GT(label->width(), marquee->width());
        }
        if (c.picture) h.savePng(QString::fromLatin1(c.picture));
    }
}

TEST_F(AudioPlayerScreenTest, SixTapsOfTheSpeedButtonReturnToOne) {
    run(notifier->loadRecording(QStringLiteral("7")));
    ScreenHarness h;
    ASSERT_TRUE(loadPlayer(h)) << h.lastErrors().toStdString();
    QStringList icons;
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(h.click(QStringLiteral("playbackSpeedButton")));
        h.settle();
        icons << h.find(QStringLiteral("playbackSpeedButton"))->property("icon").toString();
    }
    // The speeds run 1.25, 1.5, 1.75, 2, then wrap to 0.75 and come back to 1. The icon is read
    // after each tap, so a skipped or repeated speed shows up at its place in the list.
    EXPECT_EQ(icons, (QStringList{"audioPlayerX125X24", "audioPlayerX15X24", "audioPlayerX175X24", "audioPlayerX2X24",
                                  "audioPlayerX075X24", "audioPlayerX1X24"}));
    EXPECT_DOUBLE_EQ(playbackSpeedProvider().speed(), 1.0);
    // The media controls were told the speed as well; otherwise the system's player display would
    // go on at another rate.
    EXPECT_DOUBLE_EQ(controls->lastState().speed, 1.0);
}

// Each speed's label is a drawn shape (no text element, so no font decides its width) that
// lies inside the pill's inner edge; drawn at 24 points, nothing of it reaches past the pill.
TEST_F(AudioPlayerScreenTest, EverySpeedLabelIsDrawnInsideItsPill) {
    // These are the names given to Assets.icon, and the list below holds the matching SVG file
    // names in the same order. A new speed has to be added to both, or only half of the checks
    // will cover it.
    const QStringList icons{"audioPlayerX1X24",  "audioPlayerX125X24", "audioPlayerX15X24",
                            "audioPlayerX175X24", "audioPlayerX2X24",   "audioPlayerX075X24"};
    const QStringList files{"audio_player_x1_x24", "audio_player_x125_x24", "audio_player_x15_x24",
                            "audio_player_x175_x24", "audio_player_x2_x24", "audio_player_x075_x24"};
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const QString path = hostAssetsDir() + QStringLiteral("/icons/") + file + QStringLiteral(".svg");
        QFile svg(path);
        ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
        EXPECT_FALSE(svg.readAll().contains("<text"));
        QSvgRenderer renderer(path);
        ASSERT_TRUE(renderer.isValid());
        // Both shapes are looked up by id below, so the drawing must keep the ids "pill" and
        // "label".
        ASSERT_TRUE(renderer.elementExists(QStringLiteral("pill")) && renderer.elementExists(QStringLiteral("label")));
        // The pill's stroke is 1.6 wide: its inner edge, less half a point of air.
        const QRectF pill = renderer.boundsOnElement(QStringLiteral("pill"));
        QPainterPath inner;
        // 1.3 is half the stroke, 0.8, plus the 0.5 of air. The corner radius shrinks by the same
        // amount, so the ends of the inner shape stay half circles: the height loses 2.6 and half
        // of that is 1.3.
        inner.addRoundedRect(pill.adjusted(1.3, 1.3, -1.3, -1.3), pill.height() / 2 - 1.3, pill.height() / 2 - 1.3);
        const QRectF label = renderer.boundsOnElement(QStringLiteral("label"));
        // An empty or tiny label would pass the corner test below, so a minimum width is asked for
        // first.
        EXPECT_GT(label.width(), 4.0);
        // The inner shape is convex, so when the four corners lie in it the whole rectangle does.
        // The rounded ends make this stricter than comparing left and right edges.
        for (const QPointF corner : {label.topLeft(), label.topRight(), label.bottomLeft(), label.bottomRight()})
            EXPECT_TRUE(inner.contains(corner)) << corner.x() << "," << corner.y();
    }

    // The six icons as the speed button draws them, each on a white square with nothing dark
    // outside its pill.
    QByteArray qml = "import QtQuick\nimport Tavirol\nRectangle { color: \"white\"; width: 390; height: 120\n"
                     "  Row { objectName: \"speeds\"; x: 16; y: 16; spacing: 40\n";
    // Six icons of 24 with five gaps of 40, starting at 16, end at 360 and fit the width of 390.
    // The object names let the pixel check find each icon.
    for (const QString& icon : icons)
        qml += "    Image { objectName: \"" + icon.toLatin1() + "\"; width: 24; height: 24; sourceSize.width: 24; "
               "sourceSize.height: 24; source: Assets.icon(\"" + icon.toLatin1() + "\") }\n";
    qml += "  }\n  Row { x: 16; y: 56; spacing: 16\n";
    // The second row is for the saved picture only and has no object names. At 48 with gaps of 16
    // it ends at 384, and 56 + 48 = 104 stays within the height of 120.
    for (const QString& icon : icons)
        qml += "    Image { width: 48; height: 48; sourceSize.width: 48; sourceSize.height: 48; source: Assets.icon(\"" +
               icon.toLatin1() + "\") }\n";
    qml += "  }\n}\n";
    ScreenHarness h(QSize(390, 120));
    ASSERT_TRUE(h.loadQml(qml)) << h.lastErrors().toStdString();
    // Grabbing before all images are ready would capture bare white squares.
    ASSERT_TRUE(h.waitFor([&] {
        for (const QString& icon : icons)
            if (h.find(icon)->property("status").toInt() != 1) return false;  // Image.Ready
        return true;
    }));
    h.settle();
    const QImage shot = h.grab();
    // The grabbed image is measured in device pixels while the items are placed in points, so each
    // sample is scaled by this ratio.
    const qreal dpr = shot.devicePixelRatio();
    for (const QString& icon : icons) {
        SCOPED_TRACE(icon.toStdString());
        const QPointF origin = h.find(icon)->mapToScene(QPointF(0, 0));
        int inside = 0;
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 24; ++x) {
                // Adding 0.5 samples the middle of each point. For an icon at x = 16 and a ratio
                // of 2, column 0 reads pixel int(16.5 x 2) = 33.
                const QColor c = shot.pixelColor(int((origin.x() + x + 0.5) * dpr), int((origin.y() + y + 0.5) * dpr));
                // Lightness runs from 0 to 255; with the limit at 160, faint antialiased edges
                // count as light.
                const bool dark = c.lightness() < 160;
                // The pill's inner edge runs at 2.3 and 21.7 across: the columns just inside
                // it stay clear beside the label's rows.
                if ((x == 3 || x == 20) && y >= 9 && y <= 14) EXPECT_FALSE(dark) << x << "," << y;
                // Counts dark samples in the middle of the pill, 14 columns by 6 rows. It balances
                // the check above, which a blank icon would pass.
                if (dark && x >= 5 && x <= 18 && y >= 9 && y <= 14) ++inside;
            }
        }
        EXPECT_GT(inside, 6);  // the label itself shows
    }
    h.savePng(QStringLiteral("audio_player_speeds"));
}

TEST_F(AudioPlayerScreenTest, LeavingTheSettingsRebuildsOnlyAfterAChange) {
    run(notifier->loadRecording(QStringLiteral("7")));
    ScreenHarness h;
    // The settings page is loaded alone, without the player screen, but reads the recording loaded
    // above through the shared notifier.
    ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/audio_player/AudioListSettingsScreen.qml"))) << h.lastErrors().toStdString();
    h.waitForAnimations();
    EXPECT_EQ(h.text(QStringLiteral("appBarTitle")), t("audio_list_settings.title"));
    EXPECT_TRUE(h.find(QStringLiteral("selectVoiceTile")));
    EXPECT_FALSE(h.find(QStringLiteral("soundsTile")));
    EXPECT_TRUE(h.find(QStringLiteral("playTermTile")));
    h.savePng(QStringLiteral("audio_list_settings_screen"));

    // A view model of the test's own, not the page's. It works on the same providers, so the flag
    // set below is the one it reads.
    AudioListSettingsViewModel settings;
    // Leaving without a change must neither show a toast nor load anything. The empty loads also
    // show that the first loadRecording was served from the cache.
    run(settings.leaveAndRebuild());
    EXPECT_TRUE(toasts->infos.isEmpty());
    EXPECT_TRUE(source->loads.empty());

    audioListStateProvider().setIsChanged(true);
    run(settings.leaveAndRebuild());
    EXPECT_EQ(toasts->infos, QStringList{t("audio_list_settings.toasts.updating_audio_list")});
    // The flag is cleared by the rebuild, so leaving a second time would not rebuild again.
    EXPECT_FALSE(audioListStateProvider().state().isChanged);
    // The whole list is compared, so a second load, or one made by the first leaveAndRebuild,
    // would fail here.
    EXPECT_EQ(source->loads, (std::vector<std::pair<std::int64_t, bool>>{{7, true}}));
    // The test never asks for playback, so it is the rebuild that starts it.
    EXPECT_EQ(notifier->state().recordingPlayerState, RecordingPlayerState::playing);
}

TEST_F(AudioPlayerScreenTest, ThePlayerRouteWithNothingLoadedGoesToTheRecordings) {
    ScreenHarness h;
    ASSERT_TRUE(h.loadRootView()) << h.lastErrors().toStdString();
    appNavigationPod().setTransitionScale(0);
    ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/home")));
    // The push itself is accepted, although no recording was ever loaded; the change of
    // destination shows only in the location afterwards, which is why that is polled.
    ASSERT_TRUE(appNavigationPod().pushNamed(QStringLiteral("audioPlayer")));
    EXPECT_TRUE(h.waitFor([&] { return appNavigationPod().currentLocation().startsWith(QStringLiteral("/audio")); }))
        << appNavigationPod().currentLocation().toStdString();
}

// The audio tab of the shell follows the player: the audio picture while stopped, the player
// icon under the position ring and the "position/total" label while playing or paused, the
// spinning ring and the tab's name while loading.
class AppNavigationPlaybackTabScreenTest : public AudioPlayerScreenTest {
protected:
    // Invisible matches are skipped, so null means "not shown" whether the item is absent or only
    // hidden. The search stays within the audio tab because other tabs may use the same object
    // names.
    static QQuickItem* inAudioTab(ScreenHarness& h, const char* name) {
        QQuickItem* tab = h.find(QStringLiteral("tab_audio"));
        if (!tab) return nullptr;
        for (auto* child : tab->findChildren<QQuickItem*>(QString::fromLatin1(name)))
            if (child->isVisible()) return child;
        return nullptr;
    }
    static QString label(ScreenHarness& h) {
        QQuickItem* l = inAudioTab(h, "tabLabel");
        return l ? l->property("text").toString() : QString();
    }
};

TEST_F(AppNavigationPlaybackTabScreenTest, TheTabFollowsPlaybackPauseStopAndLoading) {
    source->recordings = {listRecording(7, "Kitchen words"), listRecording(8, "Garden words")};
    ScreenHarness h;
    ASSERT_TRUE(h.loadRootView()) << h.lastErrors().toStdString();
    appNavigationPod().setTransitionScale(0);
    ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/home")));
    ASSERT_TRUE(h.waitFor([&] { return inAudioTab(h, "tabImage") != nullptr; }));
    EXPECT_EQ(label(h), t("navigation.tabs.audio"));
    EXPECT_EQ(inAudioTab(h, "tabProgressRing"), nullptr);

    struct Step {
        const char* name;
        std::function<void()> act;
        const char* label;       // empty: the tab's name
        double progress;         // of the ring; < 0: no ring
        bool iconMoving;
        bool spinning;
    };
    // The steps build on each other and run on one notifier and one shell: pausing needs the
    // playback of the step before it. At 4500 of 9000 ms the ring stands at 0.5 and the label
    // drops the half second, giving 0:04/0:09.
    const Step steps[] = {
        {"playing at 4.5 s of 9 s", [&] { run(notifier->loadRecording(QStringLiteral("7"))); run(notifier->playAudioListItems(72)); position(4500); },
         "0:04/0:09", 0.5, true, false},
        {"paused", [&] { run(notifier->pause()); }, "0:04/0:09", 0.5, false, false},
        {"stopped", [&] { notifier->stop(); }, "", -1, false, false},
        {"loading the next recording", [&] {
             run(notifier->loadAndPlay(QStringLiteral("7")));
             position(9000);
             // An ASSERT inside this lambda returns from the lambda only; the loop goes on to its
             // own checks, and the failure is still recorded.
             ASSERT_TRUE(QTest::qWaitFor([&] { return !waits.asked.empty(); }, 20000));
         }, "", 0, false, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        const QString expected = *s.label ? QString::fromLatin1(s.label) : t("navigation.tabs.audio");
        // The label is waited for first, so that the items read directly below belong to the new
        // state.
        ASSERT_TRUE(h.waitFor([&] { return label(h) == expected; })) << label(h).toStdString();
        QQuickItem* ring = inAudioTab(h, "tabProgressRing");
        QQuickItem* icon = inAudioTab(h, "tabPlayerIcon");
        // A negative progress stands for the stopped player: ring and player icon are gone and the
        // audio picture is back, so the remaining checks do not apply.
        if (s.progress < 0) {
            EXPECT_EQ(ring, nullptr);
            EXPECT_EQ(icon, nullptr);
            EXPECT_NE(inAudioTab(h, "tabImage"), nullptr);
            continue;
        }
        ASSERT_TRUE(ring && icon);
        EXPECT_EQ(ring->size(), QSizeF(32, 32));
        EXPECT_EQ(inAudioTab(h, "tabImage"), nullptr);
        EXPECT_EQ(icon->property("playing").toBool(), s.iconMoving);
        EXPECT_EQ(inAudioTab(h, "tabLoadingArc") != nullptr, s.spinning);
        // While loading, the arc spins and the ring's value is not compared; the 0 in that step
        // only says that a ring is expected.
        if (!s.spinning) EXPECT_DOUBLE_EQ(ring->property("value").toDouble(), s.progress);
        if (s.iconMoving) {
            h.settle();
            h.savePng(QStringLiteral("shell_audio_tab_playing"));
        }
    }
}

}  // namespace
}  // namespace tavirol::test
