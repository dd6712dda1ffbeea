/*
 * Runs dictation on the add-term screen against a scripted speech engine, first through the loaded
 * QML and then through the voice model alone. A click or `startVoiceInput` starts listening, the
 * test plays the recogniser by calling `hear` or `onSoundLevel` on the engine, and the result is
 * read from the screen and from the shared voice and add-term state. The engine and the remote
 * configuration are put in place before the screen or model that reads them is made. Steps that go
 * through the event loop are awaited with `waitFor` or `waitUntil`; manual timers move only when a
 * test advances them.
 */
#include "features/term_addition/term_addition_test_base.h"
#include "features/term_addition/term_addition_voice_model.h"
#include "support/fake_remote_config_source.h"
#include "support/fake_speech_engine.h"
#include "support/log_text.h"
#include "support/qt_printers.h"
#include "support/screen_harness.h"

#include <QQuickItem>

namespace tavirol::test {
namespace {

class TermAdditionVoiceScreenTest : public TermAdditionTestBase {
protected:
    void SetUp() override {
        TermAdditionTestBase::SetUp();
        engine = std::make_shared<FakeSpeechEngine>();
        // Two English identifiers make the pick depend on more than the language. Expected
        // identifiers are computed with `pickSpeechLocaleId` from this same list, so a change here
        // carries over to them.
        engine->ids = {"de_DE", "en_GB", "en_US", "es_ES", "fr_FR", "it_IT", "pt_BR"};
        speechEngineProvider.overrideWith(engine);
    }
    // An item counts as visible when the harness finds it, so a misspelt name reads as hidden and
    // would let an EXPECT_FALSE pass.
    bool visible(ScreenHarness& h, const char* name) { return h.find(QString::fromUtf8(name)) != nullptr; }
    std::shared_ptr<TermAdditionStateNotifier> addState() { return termAdditionStateProvider().acquire(); }
    std::shared_ptr<TermVoiceInputController> voice() { return termVoiceInputProvider().acquire(); }
    // Gives an empty string while the notice or its message is absent, so that a `waitFor` may
    // poll it before the notice has appeared.
    QString noticeText(ScreenHarness& h) {
        auto* notice = h.find("termAdditionVoiceNotice");
        auto* message = notice ? notice->findChild<QQuickItem*>("termAdditionNoticeMessage") : nullptr;
        return message ? message->property("text").toString() : QString();
    }

    std::shared_ptr<FakeSpeechEngine> engine;
};

TEST_F(TermAdditionVoiceScreenTest, TheVoiceBoxShowsWhatIsHeardAndTheFieldTakesIt) {
    ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile("features/term_addition/TermAdditionScreen.qml")) << h.lastErrors().toStdString();
    h.settle();
    ASSERT_TRUE(visible(h, "termAdditionSayItButton"));
    EXPECT_FALSE(visible(h, "termAdditionVoiceBox"));

    ASSERT_TRUE(h.click("termAdditionSayItButton"));
    ASSERT_TRUE(h.waitFor([&] { return voice()->state().status == TermVoiceInputStatus::listening; }));
    const auto state = addState();
    EXPECT_EQ(engine->listenedLocales,
              std::vector<QString>{*pickSpeechLocaleId(state->textFieldLocale(), engine->ids)});
    EXPECT_TRUE(visible(h, "termAdditionVoiceBox"));
    EXPECT_FALSE(visible(h, "termAdditionField"));
    EXPECT_FALSE(visible(h, "termAdditionSayItButton"));
    EXPECT_EQ(h.text("termAdditionVoiceWords"), "Listening…");

    // Levels are drawn relative to the range heard so far. After -50 and -20 the range is 30 wide,
    // so -35 gives 15 / 30 = 0.5 and -45 gives 5 / 30, about 0.17: the wave in the saved picture
    // has both rises and falls.
    for (double level : {-50.0, -20.0, -35.0, -28.0, -45.0, -22.0}) {
        engine->onSoundLevel(level);
        h.waitForFrames(2);  // each level is drawn
    }
    // A partial result is shown as heard, capital included, and leaves the box open; cleaning
    // comes only with the end.
    engine->hear("Good morning", false);
    EXPECT_TRUE(h.waitFor([&] { return h.text("termAdditionVoiceWords") == "Good morning"; }));
    h.waitForAnimations();
    h.savePng("add_term_voice_box");

    ASSERT_TRUE(h.click("termAdditionVoiceStop"));
    // The click reaches the engine through the event loop, so the final result is held back until
    // the stop has arrived there.
    ASSERT_TRUE(h.waitFor([&] { return engine->stopCalls == 1; }));
    // The full stop and the capital go in the cleaning: "Good morning." becomes "good morning" in
    // the field.
    engine->hear("Good morning.", true);
    EXPECT_TRUE(h.waitFor([&] { return state->fieldText() == "good morning"; }));
    // Both conditions sit in one predicate, so a moment in which box and field are both shown or
    // both missing does not end the wait.
    EXPECT_TRUE(h.waitFor([&] { return visible(h, "termAdditionField") && !visible(h, "termAdditionVoiceBox"); }));
    EXPECT_EQ(voice()->state().status, TermVoiceInputStatus::idle);
    EXPECT_TRUE(visible(h, "termAdditionField"));
    EXPECT_FALSE(visible(h, "termAdditionVoiceBox"));
    EXPECT_FALSE(visible(h, "termAdditionVoiceNotice"));
    timers->advance(1000);
    ASSERT_EQ(streams->watches.size(), 1u);  // the typed-term lookup takes over
}

TEST_F(TermAdditionVoiceScreenTest, EndsWithoutWordsShowNoticesUnderAnEmptyField) {
    ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile("features/term_addition/TermAdditionScreen.qml")) << h.lastErrors().toStdString();
    h.settle();

    // With both flags off the missing permission wins over the missing engine, so the notice is
    // the one that leads to the settings.
    engine->available = false;
    engine->permission = false;
    ASSERT_TRUE(h.click("termAdditionSayItButton"));
    ASSERT_TRUE(h.waitFor([&] { return visible(h, "termAdditionVoiceNotice"); }));
    EXPECT_EQ(noticeText(h), "Allow the microphone to say words.");
    EXPECT_TRUE(visible(h, "termAdditionNoticeAction"));
    EXPECT_EQ(h.text("termAdditionNoticeAction"), "Settings");
    h.savePng("add_term_voice_notice");

    // The permission flag stays off and listening starts all the same: it counts only when the
    // engine is not available.
    engine->available = true;
    ASSERT_TRUE(h.click("termAdditionSayItButton"));
    ASSERT_TRUE(h.waitFor([&] { return voice()->state().status == TermVoiceInputStatus::listening; }));
    // An ellipsis is empty once cleaned, so even a final result ends as "no match".
    engine->hear("…", true);
    EXPECT_TRUE(h.waitFor([&] { return noticeText(h) == "We didn't catch a word."; }));
    ASSERT_TRUE(h.click("termAdditionNoticeAction"));  // try again
    ASSERT_TRUE(h.waitFor([&] { return voice()->state().status == TermVoiceInputStatus::listening; }));
    // Two and not three: the refused first attempt never got as far as listening; only the second
    // click and the retry did.
    EXPECT_EQ(engine->listenedLocales.size(), 2u);
    ASSERT_TRUE(h.click("termAdditionVoiceCancel"));
    EXPECT_TRUE(h.waitFor([&] { return !visible(h, "termAdditionVoiceNotice"); }));

    // The identifiers are read anew at each start, so swapping the list on the running engine is
    // enough to make the typing language unsupported.
    engine->ids = {"ja_JP"};
    ASSERT_TRUE(h.click("termAdditionSayItButton"));
    ASSERT_TRUE(h.waitFor([&] { return visible(h, "termAdditionVoiceNotice"); }));
    EXPECT_EQ(noticeText(h), "Speech recognition doesn't support this language yet.");
    EXPECT_FALSE(visible(h, "termAdditionNoticeAction"));

    h.type("x", "termAdditionField");  // typing resets dictation: the notice goes
    EXPECT_TRUE(h.waitFor([&] { return !visible(h, "termAdditionVoiceNotice"); }));
    EXPECT_EQ(voice()->state().status, TermVoiceInputStatus::idle);
}

TEST_F(TermAdditionVoiceScreenTest, SwitchedOffRemotelyNothingOfDictationShows) {
    auto source = std::make_shared<FakeRemoteConfigSource>();
    source->values["is_add_term_voice_disabled"] = "true";
    remoteConfigSourcePod.overrideWith(source);
    ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile("features/term_addition/TermAdditionScreen.qml")) << h.lastErrors().toStdString();
    h.settle();
    EXPECT_TRUE(visible(h, "termAdditionField"));
    EXPECT_FALSE(visible(h, "termAdditionSayItButton"));
}

// Remote configuration that cannot be read leaves dictation out instead of failing the
// screen; the key is logged.
class TermAdditionVoiceModelTest : public TermAdditionVoiceScreenTest {};

TEST_F(TermAdditionVoiceModelTest, UnreadableRemoteConfigurationLeavesDictationOut) {
    const QString key = QStringLiteral("common.errors.remote_config_unreadable");
    auto source = std::make_shared<FakeRemoteConfigSource>();
    source->failKey = key;
    remoteConfigSourcePod.overrideWith(source);
    // The optional delays construction into the ASSERT_NO_THROW, so a throw from the constructor
    // is caught there and the model can still be used afterwards.
    std::optional<TermAdditionVoiceModel> model;
    ASSERT_NO_THROW(model.emplace());
    EXPECT_FALSE(model->offered());
    // Starting a dictation that is not offered must do nothing, both in the model and in the
    // shared controller.
    model->startVoiceInput();
    EXPECT_EQ(model->status(), "idle");
    EXPECT_EQ(voice()->state().status, TermVoiceInputStatus::idle);
    EXPECT_TRUE(test::logText().contains(u'[' + key + u']'));
}

TEST_F(TermAdditionVoiceScreenTest, ASwitchOfTheTypingLanguageRestartsAnActiveDictation) {
    TermAdditionVoiceModel model;
    const auto state = addState();
    model.startVoiceInput();
    ASSERT_TRUE(waitUntil([&] { return model.status() == "listening"; }));
    state->toggleLanguageField();
    ASSERT_TRUE(waitUntil([&] { return engine->listenedLocales.size() == 2; }));
    // The typing language has moved by now, so the same computation gives another identifier than
    // for the first listening.
    EXPECT_EQ(engine->listenedLocales[1], *pickSpeechLocaleId(state->textFieldLocale(), engine->ids));
    EXPECT_EQ(model.boxLocale(), state->textFieldLocaleCode());
    EXPECT_EQ(engine->cancelCalls, 1);  // the first listening was cancelled

    // Heard words land in the field of the new typing language, and dictation is reset.
    QStringList entered;
    QObject::connect(&model, &TermAdditionVoiceModel::wordsEntered, [&](const QString& w) { entered << w; });
    // No wait follows: a final result is handled inside this call, signal, field and reset
    // included.
    engine->hear("Hola", true);
    EXPECT_EQ(entered, QStringList{"hola"});
    EXPECT_EQ(state->fieldText(), "hola");
    EXPECT_EQ(model.status(), "idle");
}

}  // namespace
}  // namespace tavirol::test
