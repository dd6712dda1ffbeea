// The voice choice drawn offscreen over a fake voice source: the saved voice first and
// marked, accents grouped, a tap that selects and plays a sample, saving and a failed save.
#include "features/select_voice/select_voice_view_model.h"
#include "platform/toast_presenter.h"
#include "services/i18n/i18n_service.h"
#include "shared/repository_test_base.h"
#include "shared/services/audio_list_settings_service.h"
#include "shared/services/tts_voices/tts_voices.h"
#include "support/fake_share_sheet.h"
#include "support/screen_harness.h"
#include "support/signed_in_user.h"
#include "support/test_environment.h"

#include <QQuickItem>

namespace tavirol::test {
namespace {

// Drives the voice choice screen in an offscreen harness against a fake source, so that each test
// decides which voice is saved, which are offered and whether loading or saving fails. The fixture
// installs the fake source and a fake toast presenter before a test loads the screen. Tests then
// click tiles by object name and check both the QML items and what the fakes recorded. Updates
// reach the screen asynchronously, so the tests wait for a condition before they check its
// effects. The accent label lookup is tested at the end without a screen.
Voice voice(const QString& id, const QString& gender) {
    Voice v;
    v.name = id;
    v.ssmlGender = gender;
    // Sections 0 to 1 of the id are its locale: "en-US-Neural2-C" gives "en-US". The accent
    // grouping depends on this, so a test id has to begin with language and region.
    v.languageCodes = std::vector<QString>{id.section(QLatin1Char('-'), 0, 1)};
    return v;
}

// Answers from plain members that a test may change, and records saves and previews in call order.
// The course arguments are ignored; only the role picks between the two sets of voices.
class FakeVoiceChoice final : public VoiceChoiceSource {
public:
    LearningCourse currentCourse() override { return course; }
    QCoro::Task<Voice> savedVoice(LearningCourse, CourseVoiceRole role) override {
        // The body is a coroutine, so the exception is kept in the task and surfaces where the
        // task is awaited, not at the call.
        if (failSaved) throw AppError(QStringLiteral("No voice available for course en-US_es-ES"));
        // as_const makes this a copy: the member stays intact and the same voice can be handed out
        // again.
        co_return std::as_const(role == CourseVoiceRole::learning ? saved : translationSaved);
    }
    QCoro::Task<std::vector<Voice>> voicesProvider(LearningCourse, CourseVoiceRole role) override {
        co_return std::as_const(role == CourseVoiceRole::learning ? options : translationOptions);
    }
    QCoro::Task<void> saveVoice(LearningCourse, CourseVoiceRole, Voice v) override {
        // The check stands before the recording, so a refused save leaves no id in savedIds. The
        // first text is the key that the failure test expects in the toast; the second must not
        // show up there.
        if (failSave) throw AppError(QStringLiteral("common.errors.unknown"), QStringLiteral("backend refused"));
        savedIds << v.name.value_or(QString());
        co_return;
    }
    void playPreview(QString displayName, LearningCourse, CourseVoiceRole, Voice v) override {
        // Name and id become one entry, so a single comparison covers both what was announced and
        // which voice was played.
        previews << displayName + QStringLiteral(" ") + v.name.value_or(QString());
    }

    LearningCourse course;
    // load() waits for the tile of this exact id, so a change here needs the same change there.
    Voice saved = voice(QStringLiteral("en-US-Neural2-C"), QStringLiteral("FEMALE"));
    Voice translationSaved = voice(QStringLiteral("es-ES-Standard-A"), QStringLiteral("FEMALE"));
    // The list opens with a British voice and holds the saved one fourth, so an American group on
    // top, led by the saved voice, can't come from the source's order. The xx-XX entry stands for
    // a locale without an accent label.
    std::vector<Voice> options{voice(QStringLiteral("en-GB-Standard-A"), QStringLiteral("FEMALE")),
                               voice(QStringLiteral("en-US-Standard-B"), QStringLiteral("MALE")),
                               voice(QStringLiteral("es-US-Standard-A"), QStringLiteral("FEMALE")),
                               voice(QStringLiteral("en-US-Neural2-C"), QStringLiteral("FEMALE")),
                               voice(QStringLiteral("xx-XX-Standard-A"), QStringLiteral("MALE")),
                               voice(QStringLiteral("en-GB-Standard-B"), QStringLiteral("MALE"))};
    std::vector<Voice> translationOptions{voice(QStringLiteral("es-ES-Standard-A"), QStringLiteral("FEMALE"))};
    // Both flags are read when the call comes in, so a test can switch failSave on and off while
    // the same screen stays open.
    bool failSaved = false;
    bool failSave = false;
    QStringList savedIds;
    QStringList previews;
};

class SelectVoiceScreenTest : public RepositoryTest {
protected:
    void SetUp() override {
        RepositoryTest::SetUp();
        loadClosedLoopbackEnvironment();
        signInAnonymously(QStringLiteral("u1"));
        // The key splits into the course's two languages, and the course is created with u1, the
        // id signed in just above.
        const auto [l, t] = LearningCourse::parseKeyValue(QStringLiteral("en-US_es-ES"));
        source->course = LearningCourse::create(l, QStringLiteral("en-US_es-ES"), t, QStringLiteral("u1"));
        // The pods get the fixture's own instances, so what the screen does to them can be read
        // back through source and toasts.
        voiceChoiceSourcePod.overrideWith(source);
        toastPresenterPod.overrideWith(toasts);
    }
    // True once the file has loaded, the saved voice's tile exists and the animations have ended.
    // The chain stops at the first failure, so a file that doesn't load costs no waiting, and
    // callers print the harness's errors.
    bool load(ScreenHarness& h) {
        return h.loadModuleFile(QStringLiteral("features/select_voice/SelectVoiceScreen.qml")) &&
               h.waitFor([&] { return !h.findAll(QStringLiteral("voiceTile_en-US-Neural2-C")).isEmpty(); }) &&
               h.waitForAnimations();
    }
    // Skips hidden headings, so the result is what a user could read, in the order the harness
    // finds the items.
    QStringList headings(ScreenHarness& h) {
        QStringList out;
        for (auto* item : h.findAll(QStringLiteral("accentHeading")))
            if (item->isVisible()) out << item->property("text").toString();
        return out;
    }
    // Every voice of these options is in the name table.
    static QString name(const QString& id) { return TtsVoices::nameTable().at(id); }
    // A missing tile also counts as not selected, so a false result alone doesn't show that the
    // tile is there.
    static bool selected(ScreenHarness& h, const QString& id) {
        QQuickItem* tile = h.find(QStringLiteral("voiceTile_") + id);
        return tile && tile->property("selected").toBool();
    }

    std::shared_ptr<FakeVoiceChoice> source = std::make_shared<FakeVoiceChoice>();
    std::shared_ptr<FakeToastPresenter> toasts = std::make_shared<FakeToastPresenter>();
};

// The headings are compared as a whole list, which checks the order as well as the grouping:
// American leads because the saved voice is en-US.
TEST_F(SelectVoiceScreenTest, TheSavedVoiceComesFirstAndAccentsAreGrouped) {
    ScreenHarness h;
    ASSERT_TRUE(load(h)) << h.lastErrors().toStdString();
    // en-US and es-US share the American heading; the unknown locale is left out.
    EXPECT_EQ(headings(h), (QStringList{"American accent", "British accent"}));
    EXPECT_FALSE(h.find(QStringLiteral("voiceTile_xx-XX-Standard-A")));
    EXPECT_TRUE(selected(h, QStringLiteral("en-US-Neural2-C")));
    // While the selection is still the saved voice there is nothing to save, so the button is
    // absent.
    EXPECT_FALSE(h.find(QStringLiteral("selectVoiceSubmit")));
    // The saved voice is the first tile.
    const auto tiles = h.findAll(QStringLiteral("voiceName"));
    // The search below dereferences its result, which for an empty list would be the end iterator.
    ASSERT_FALSE(tiles.isEmpty());
    // Compares the saved tile with the parent of the topmost name text, not with the text itself,
    // which may sit lower inside its tile.
    EXPECT_EQ(h.find(QStringLiteral("voiceTile_en-US-Neural2-C"))->mapToScene({0, 0}).y(),
              std::min_element(tiles.begin(), tiles.end(), [](QQuickItem* a, QQuickItem* b) {
                  // Tiles of different groups have different parents, so their own y values can't
                  // be compared; scene positions can.
                  return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y();
              }).operator*()->parentItem()->mapToScene({0, 0}).y());
    h.savePng(QStringLiteral("select_voice_screen"));

    // Another voice: marked, its sample plays, the button shows; the saved one again hides it.
    ASSERT_TRUE(h.click(QStringLiteral("voiceTile_es-US-Standard-A")));
    // The button appearing shows that the tap has been handled; only then are the marks and the
    // preview checked.
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("selectVoiceSubmit")) != nullptr; }));
    EXPECT_TRUE(selected(h, QStringLiteral("es-US-Standard-A")));
    EXPECT_FALSE(selected(h, QStringLiteral("en-US-Neural2-C")));
    // An exact list: one sample for the tap, and none played by merely opening the screen.
    EXPECT_EQ(source->previews, QStringList{name("es-US-Standard-A") + " es-US-Standard-A"});
    h.savePng(QStringLiteral("select_voice_screen_changed"));
    ASSERT_TRUE(h.click(QStringLiteral("voiceTile_en-US-Neural2-C")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("selectVoiceSubmit")) == nullptr; }));
}

// The failure and the retry run on one screen. A refused save has to leave the button, the screen
// and the unchanged settings mark in place, or the second click would have nothing to act on.
TEST_F(SelectVoiceScreenTest, SavingShowsTheNameAndMarksTheSettingsChangedAFailureStays) {
    ScreenHarness h;
    ASSERT_TRUE(load(h)) << h.lastErrors().toStdString();
    ASSERT_TRUE(h.click(QStringLiteral("voiceTile_en-US-Standard-B")));
    source->failSave = true;
    ASSERT_TRUE(h.click(QStringLiteral("selectVoiceSubmit")));
    ASSERT_TRUE(h.waitFor([&] { return !toasts->translatedErrors.isEmpty(); }));
    // The toast gets the translation key of the error, not its second text, "backend refused".
    EXPECT_EQ(toasts->translatedErrors, QStringList{"common.errors.unknown"});
    EXPECT_TRUE(h.find(QStringLiteral("selectVoiceSubmit")));
    EXPECT_TRUE(h.find(QStringLiteral("selectVoiceScreen")));
    EXPECT_FALSE(audioListStateProvider().state().isChanged);

    source->failSave = false;
    ASSERT_TRUE(h.click(QStringLiteral("selectVoiceSubmit")));
    // The button going away is the sign that the retry has finished, so the checks after it see
    // the final state.
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("selectVoiceSubmit")) == nullptr; }));
    // One id only, because the fake throws before it records the first attempt.
    EXPECT_EQ(source->savedIds, QStringList{"en-US-Standard-B"});
    // The expected text goes through the same translation with the voice's display name, so a new
    // wording doesn't break the test.
    EXPECT_EQ(toasts->successes, QStringList{i18nServicePod().translate(
                                     QStringLiteral("select_voice.toast.saved_successfully"), {name("en-US-Standard-B")})});
    EXPECT_TRUE(toasts->infos.isEmpty());
    EXPECT_TRUE(audioListStateProvider().state().isChanged);
}

// Scrolled, the heading of the group at the top stays pinned to the top of the list, and the
// end of its group pushes it out as the next group's heading arrives; a tap then selects a
// voice without moving the list.
TEST_F(SelectVoiceScreenTest, TheTopGroupsHeadingStaysPinnedUntilTheNextPushesItOut) {
    // Replaced before the screen loads. With the loop below this makes 17 American voices, the
    // saved one among them, and 16 British ones, enough to scroll well into the second group.
    source->options = {voice(QStringLiteral("en-US-Neural2-C"), QStringLiteral("FEMALE"))};
    // Going over a std::string leaves out the literal's closing null character, which would
    // otherwise add one more voice to each accent.
    for (const char letter : std::string("ABCDEFGHIJKLMNOP")) {
        source->options.push_back(voice(QStringLiteral("en-US-Standard-") + QLatin1Char(letter), QStringLiteral("MALE")));
        source->options.push_back(voice(QStringLiteral("en-GB-Standard-") + QLatin1Char(letter), QStringLiteral("FEMALE")));
    }
    ScreenHarness h;
    ASSERT_TRUE(load(h)) << h.lastErrors().toStdString();
    QQuickItem* list = h.find(QStringLiteral("voicesListView"));
    ASSERT_TRUE(list);
    // Returns the item around the heading's text, since the positions and height measured below
    // are those of the whole box. Null when no heading has the label, which is asserted after the
    // calls.
    const auto boxOf = [&](const QString& label) -> QQuickItem* {
        for (auto* heading : h.findAll(QStringLiteral("accentHeading")))
            if (heading->property("text").toString() == label) return heading->parentItem();
        return nullptr;
    };
    QQuickItem* american = boxOf(QStringLiteral("American accent"));
    QQuickItem* british = boxOf(QStringLiteral("British accent"));
    ASSERT_TRUE(american && british);
    // The second group lies below the first once the list has laid its groups out.
    ASSERT_TRUE(h.waitFor([&] { return british->parentItem()->y() > american->parentItem()->y() + american->height(); }));
    h.settle();
    const qreal top = list->mapToScene(QPointF(0, 0)).y();
    // The second group's place in the list's content, so also the contentY at which that group
    // reaches the top.
    const qreal britishGroupY = british->parentItem()->y();
    // Used for the first heading's expected positions too, so both heading boxes need the same
    // height.
    const qreal boxHeight = british->height();
    // Room to scroll into the second group.
    ASSERT_GT(list->property("contentHeight").toDouble(), britishGroupY + 150 + list->height());
    const auto sceneY = [](QQuickItem* item) { return item->mapToScene(QPointF(0, 0)).y(); };

    struct Case {
        const char* name;
        qreal contentY;
        qreal americanY;  // from the list's top
        std::optional<qreal> britishY;
    };
    // Expected positions follow from where the first group ends, which is where the second begins.
    // Scrolled to 20 before that point, the group's end lies 20 below the top and the box has to
    // end there: a 48-high box starts at 20 - 48 = -28. Scrolled 150 past it, the same box starts
    // at -150 - 48 = -198, while the British one is pinned at 0.
    const Case cases[] = {
        {"at rest", 0, 0, britishGroupY},
        {"inside the first group", 100, 0, britishGroupY - 100},
        {"the first heading being pushed out", britishGroupY - 20, 20 - boxHeight, 20},
        {"inside the second group", britishGroupY + 150, -150 - boxHeight, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Setting contentY places the list directly, without a flick whose end position would
        // vary.
        list->setProperty("contentY", c.contentY);
        h.settle();
        EXPECT_NEAR(sceneY(american) - top, c.americanY, 0.5);
        if (c.britishY) EXPECT_NEAR(sceneY(british) - top, *c.britishY, 0.5);
    }
    // The second group's heading at the top, over its tiles.
    h.savePng(QStringLiteral("select_voice_scrolled"));

    // A tap on a voice in view selects it where it is: the list stays scrolled.
    const qreal scrolled = list->property("contentY").toDouble();
    QString tapped;
    for (const char letter : std::string("ABCDEFGHIJKLMNOP")) {
        const QString id = QStringLiteral("en-GB-Standard-") + QLatin1Char(letter);
        QQuickItem* tile = h.find(QStringLiteral("voiceTile_") + id);
        // The tile has to be 150 clear of both ends, so that the pinned heading doesn't cover it
        // and the click lands inside the list. Voices without a tile at the moment are skipped.
        if (tile && sceneY(tile) > top + 150 && sceneY(tile) < top + list->height() - 150) {
            tapped = id;
            break;
        }
    }
    ASSERT_FALSE(tapped.isEmpty());
    const qreal tileY = sceneY(h.find(QStringLiteral("voiceTile_") + tapped));
    ASSERT_TRUE(h.click(QStringLiteral("voiceTile_") + tapped));
    ASSERT_TRUE(h.waitFor([&] { return selected(h, tapped); }));
    h.settle();
    EXPECT_FALSE(selected(h, QStringLiteral("en-US-Neural2-C")));
    // Both are needed: contentY shows that the list didn't scroll, and the tile's own position
    // shows that the selected voice wasn't moved to another place in it.
    EXPECT_NEAR(list->property("contentY").toDouble(), scrolled, 1.0);
    EXPECT_NEAR(sceneY(h.find(QStringLiteral("voiceTile_") + tapped)), tileY, 1.0);
}

TEST_F(SelectVoiceScreenTest, WithoutASavedVoiceTheTabIsEmpty) {
    // Only the saved voice fails; the options are still offered, so the empty content comes from
    // that failure. load() can't be used here, as it waits for a tile that never appears.
    source->failSaved = true;
    ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/select_voice/SelectVoiceScreen.qml"))) << h.lastErrors().toStdString();
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("voicesEmptyContent")) != nullptr; }));
    EXPECT_FALSE(h.find(QStringLiteral("voicesListView")));
}

TEST(VoiceAccentsTest, KeysAreExactAndLabelsShared) {
    EXPECT_EQ(VoiceAccents::labelFor("fil-PH"), "Philippine accent");
    EXPECT_EQ(VoiceAccents::labelFor("fil-ph"), "Philippine accent");
    // Case isn't folded: the two spellings above are found, a third one isn't.
    EXPECT_EQ(VoiceAccents::labelFor("FIL-PH"), std::nullopt);
    EXPECT_EQ(VoiceAccents::labelFor("es-US"), VoiceAccents::labelFor("en-US"));
    // A voice without language codes gives an empty key instead of an error.
    EXPECT_EQ(VoiceAccents::keyOf(Voice{}), "");
}

}  // namespace
}  // namespace tavirol::test
