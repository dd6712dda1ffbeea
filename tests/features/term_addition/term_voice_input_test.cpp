/*
 * Checks dictation from its pure parts up to the engine. The first tests cover the choice of a
 * speech identifier, the capping and cleaning of heard text, the meaning of error texts and the
 * shape of the sound wave. The controller tests then start a dictation on a scripted engine, call
 * its callbacks as a recogniser would, and compare state, reported outcomes and releases. The last
 * test checks that the engine wrapper passes settings and callbacks through. The wait after a stop
 * runs on manual timers, and asynchronous steps are driven with `runTask`, `waitUntil` or one turn
 * of the event loop.
 */
#include "features/term_addition/term_addition_voice_wave.h"
#include "features/term_addition/term_voice_input.h"
#include "support/fake_debounce_timers.h"
#include "support/fake_speech_engine.h"
#include "support/fake_speech_recognizer.h"
#include "support/qt_printers.h"
#include "support/run_task.h"
#include "support/temp_dir_fixture.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

using VoiceStatus = TermVoiceInputStatus;

// Script and country may stay empty, so locale("zh", "Hant") names a script without a region.
LocaleCode locale(const QString& language, const QString& script = {}, const QString& country = {}) {
    return LocaleCode::fromSubtags(language, script, country);
}

TEST(PickSpeechLocaleIdTest, ScoresRegionScriptAndDefaultRegion) {
    const QStringList english{"en_AU", "en_GB", "en_US"};
    const QStringList chinese{"zh-CN", "zh-HK", "zh-TW"};
    struct Case {
        LocaleCode locale;
        QStringList ids;
        std::optional<QString> picked;
    };
    // The pick is returned in the spelling of the list, underscore or hyphen, since it goes back
    // to the engine that gave it. A list without the language yields no pick, while an empty list
    // yields the locale's own tag, with a region filled in where the script calls for one, as in
    // "zh-TW" for "Hant".
    const std::vector<Case> cases{
        {locale("en", {}, "GB"), english, "en_GB"},
        {locale("en"), english, "en_US"},                        // default region (100) over the others (0)
        {locale("zh", "Hant"), chinese, "zh-TW"},                // 500 before zh-HK (499) and zh-CN (100)
        {locale("zh", "Hant"), {"zh-CN", "zh-HK"}, "zh-HK"},     //
        {locale("zh", "Hans"), {"zh-TW", "zh-SG"}, "zh-SG"},     //
        {locale("de", {}, "AT"), {"de-CH", "de-DE"}, "de-DE"},   // default region of "de" is "DE"
        {locale("nb", {}, "NO"), {"no"}, "no"},                  // nb, nn and no are one speech language
        {locale("nb", {}, "NO"), {"sv_SE", "nn_NO"}, "nn_NO"},   //
        {locale("nb", {}, "NO"), {"nn_NO", "nb_NO"}, "nb_NO"},   // equal scores: the first in text order
        {locale("iw", {}, "IL"), {"he_IL"}, "he_IL"},            // the deprecated code reads as "he"
        {locale("sr", "Latn"), {"sr-Cyrl-RS", "sr-Latn"}, "sr-Latn"},  // script (400)
        {locale("fr", {}, "FR"), {"en_US", "de_DE"}, std::nullopt},
        {locale("fr", {}, "FR"), {}, "fr-FR"},  // no identifiers: the locale's own tag
        {locale("zh", "Hant"), {}, "zh-TW"},
        {locale("pt"), {}, "pt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pickSpeechLocaleId(c.locale, c.ids), c.picked)
            << c.locale.toString().toStdString() << " " << c.ids.join(",").toStdString();
}

TEST(DictatedTextTest, CapsWordsAndCharacters) {
    const QString seventy(70, QLatin1Char('a'));
    // At most six words and 60 characters are kept, with blanks run together. In the last case the
    // first three words take 21 + 1 + 18 + 1 + 17 = 58 characters, so character 60 is the first
    // "e" of "everywhere"; the text falls back to those 58. The run of seventy letters has no
    // blank to fall back to and is cut at 60.
    const struct {
        QString heard;
        QString capped;
    } cases[]{
        {"good morning to you my dear friend", "good morning to you my dear"},
        {"  two\t\nwords  ", "two words"},
        {seventy, QString(60, QLatin1Char('a'))},
        // 60 characters end inside the last word: the text ends before its last blank.
        {"incomprehensibilities characteristically misunderstandings everywhere",
         "incomprehensibilities characteristically misunderstandings"},
    };
    for (const auto& c : cases) EXPECT_EQ(capDictatedWords(c.heard), c.capped) << c.heard.toStdString();
}

TEST(DictatedTextTest, CleansEdgesAndLowersTheFirstLetter) {
    // Only the first letter is lowered, and not where it carries meaning: German and "lb" keep
    // their capitals, and so does an all-capital word like "NASA". Turkish and "az" use their own
    // pair of letters, so "I" becomes "ı" and "İ" becomes "i". Punctuation goes at the edges only,
    // along with a blank next to it, so the hyphen in "well-known" stays. The result is held to 80
    // characters: 90 letters come out as 80.
    const struct {
        QString heard;
        std::optional<LocaleCode> locale;
        QString cleaned;
    } cases[]{
        {"¿Dónde?", locale("es", {}, "ES"), "dónde"},
        {"Hund", locale("de", {}, "DE"), "Hund"},
        {"Haus.", locale("lb"), "Haus"},
        {"NASA", locale("en", {}, "US"), "NASA"},
        {"Istanbul", locale("tr", {}, "TR"), "ıstanbul"},
        {"İzmir", locale("az"), "izmir"},
        {"Istanbul", locale("en"), "istanbul"},
        {"…", locale("en"), ""},
        {"«Bonjour !»", locale("fr"), "bonjour"},
        {"  \"Rock 'n' roll\"  ", std::nullopt, "rock 'n' roll"},  // apostrophes stay
        {"(well-known)", locale("en"), "well-known"},
        {"こんにちは。", locale("ja"), "こんにちは"},
        {QString(90, QLatin1Char('x')), locale("en"), QString(80, QLatin1Char('x'))},
    };
    for (const auto& c : cases) EXPECT_EQ(cleanDictatedText(c.heard, c.locale), c.cleaned) << c.heard.toStdString();
}

TEST(DictatedTextTest, ErrorTextsThatEndADictation) {
    // Case does not matter in the error text. No status means that the text alone does not end a
    // dictation; the controller then goes by whether the error is permanent.
    const struct {
        QString error;
        std::optional<VoiceStatus> status;
    } cases[]{
        {"error_permission", VoiceStatus::permissionDenied},
        {"Error_Language_Not_Supported", VoiceStatus::unsupportedLanguage},
        {"error_language_unavailable", VoiceStatus::unsupportedLanguage},  // "language" is tested before the others
        {"speech disabled", VoiceStatus::unavailable},
        {"error_not_available", VoiceStatus::unavailable},
        {"error_recognizer_busy", VoiceStatus::unavailable},
        {"error_busy", VoiceStatus::unavailable},
        {"error_no_match", std::nullopt},
        {"error_speech_timeout", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(speechErrorStatus(c.error), c.status) << c.error.toStdString();
}

TEST(TermAdditionVoiceWaveTest, FollowsARiseAtOnceAndEasesAFall) {
    VoiceWaveSamples w;
    EXPECT_TRUE(w.sample(0.5));
    EXPECT_DOUBLE_EQ(w.values.back(), 0.5);
    w.sample(0.0);
    EXPECT_DOUBLE_EQ(w.values.back(), 0.3);  // 0.6 × 0.5 + 0.4 × 0
    // The newest value is at the back, and each new sample moves the earlier ones one place
    // forward.
    EXPECT_DOUBLE_EQ(w.values[VoiceWaveSamples::kBars - 2], 0.5);
    VoiceWaveSamples still;
    EXPECT_FALSE(still.sample(0.0));  // nothing changed, nothing to repaint

    std::array<double, VoiceWaveSamples::kBars> values{};
    values[0] = 1.5;    // held within 0 and 1
    values[1] = 0.5;
    values[2] = 0.01;   // quiet, and no thinner than the bar
    // 340 across 34 bars gives each a slot of 10, so bar 1 has its centre at 1.5 × 10 = 15.
    // Heights are shares of 32 around the middle line at 16: 1.5 is held to 1 and fills 32, and
    // 0.5 gives 16.
    const auto bars = voiceWaveBars(values, 340, 32);
    ASSERT_EQ(bars.size(), 34u);
    EXPECT_DOUBLE_EQ(bars[0].rect.width(), 3.0);  // 0.55 × 10 = 5.5, at most 3
    EXPECT_DOUBLE_EQ(bars[0].rect.height(), 32.0);
    EXPECT_DOUBLE_EQ(bars[1].rect.height(), 16.0);
    EXPECT_DOUBLE_EQ(bars[1].rect.center().x(), 15.0);
    EXPECT_DOUBLE_EQ(bars[1].rect.center().y(), 16.0);
    // 0.01 × 32 = 0.32 would be thinner than the bar is wide, so the height is raised to the width
    // of 3.
    EXPECT_DOUBLE_EQ(bars[2].rect.height(), 3.0);
    EXPECT_TRUE(bars[2].quiet);
    EXPECT_FALSE(bars[1].quiet);
}

// Builds a controller from an engine and two callbacks, one counted in `releases` and one kept in
// `outcomes` as "result/language". Timers are replaced before any controller exists, so the pause
// after a stop passes only when a test advances it.
class TermVoiceInputControllerTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        timers = std::make_shared<ManualDebounceTimers>();
        debounceTimersPod.overrideWith(timers);
        engine = std::make_shared<FakeSpeechEngine>();
    }
    // Takes the engine that is in the member at the time of the call, so a test that wants another
    // engine sets the member first.
    std::unique_ptr<TermVoiceInputController> make() {
        return std::make_unique<TermVoiceInputController>(
            engine, [this] { ++releases; },
            [this](const QString& result, const QString& language) { outcomes << result + "/" + language; });
    }
    // One turn of the event loop: what the step posted has run.
    static void settle() { QCoreApplication::processEvents(); }

    std::shared_ptr<ManualDebounceTimers> timers;
    std::shared_ptr<FakeSpeechEngine> engine;
    // Goes up once for each dictation that got as far as asking the engine to listen, however it
    // ended. One that fails or is cancelled earlier leaves it alone.
    int releases = 0;
    QStringList outcomes;
};

TEST_F(TermVoiceInputControllerTest, HeardWordsAreCappedCleanedAndReported) {
    auto c = make();
    runTask(c->start(locale("en", {}, "US")));
    EXPECT_EQ(c->state().status, VoiceStatus::listening);
    ASSERT_EQ(engine->listenedLocales, std::vector<QString>{"en_US"});
    EXPECT_TRUE(c->isHeld());

    // Partial words are stored as heard; cleaning and lowering wait for the end of the dictation.
    engine->hear("Good", false);
    EXPECT_EQ(c->state().status, VoiceStatus::listening);
    EXPECT_EQ(c->state().words, "Good");
    EXPECT_EQ(engine->stopCalls, 0);

    // Seven words: the cap cuts, stops the recogniser and finishes at once with six.
    engine->hear("Good morning to you my dear friend", false);
    // The stop caused by the cap reaches the engine through the event loop, so its count is read
    // after one turn.
    settle();
    EXPECT_EQ(engine->stopCalls, 1);
    EXPECT_EQ(c->state().status, VoiceStatus::heard);
    EXPECT_EQ(c->state().words, "good morning to you my dear");
    EXPECT_EQ(c->state().locale, locale("en", {}, "US"));
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(outcomes, QStringList{"heard/en-US"});

    // Late words of the finished dictation change nothing.
    engine->hear("more", true);
    EXPECT_EQ(c->state().words, "good morning to you my dear");
    c->reset();
    EXPECT_EQ(c->state(), TermVoiceInputState{});
}

TEST_F(TermVoiceInputControllerTest, FinalResultsAndDoneEndInHeardOrNoMatch) {
    auto c = make();
    runTask(c->start(locale("es", {}, "ES")));
    ASSERT_EQ(engine->listenedLocales.back(), "es_ES");
    engine->hear("¿Dónde?", true);
    EXPECT_EQ(c->state().status, VoiceStatus::heard);
    EXPECT_EQ(c->state().words, "dónde");

    // A finished dictation needs no reset before the next start on the same controller.
    runTask(c->start(locale("en")));
    engine->hear("…", false);
    // "done" ends the dictation without a final result, so the last partial words are judged. "…"
    // is empty after cleaning, hence no match and not an empty `heard`.
    engine->onStatus("done");
    EXPECT_EQ(c->state().status, VoiceStatus::noMatch);
    EXPECT_EQ(c->state().words, "");
    EXPECT_EQ(outcomes, (QStringList{"heard/es-ES", "no_match/en"}));
    EXPECT_EQ(releases, 2);
}

TEST_F(TermVoiceInputControllerTest, StopWaitsTwoAndAHalfSecondsForTheFinalResult) {
    auto c = make();
    runTask(c->start(locale("en", {}, "US")));
    engine->hear("hello", false);
    // The stop returns while the state is still `listening`, as the recogniser may yet send a
    // final result.
    runTask(c->stop());
    EXPECT_EQ(engine->stopCalls, 1);
    // One millisecond short of 2500, so the next step tests the exact limit. When the time is up,
    // the partial "hello" serves as the result.
    timers->advance(2499);
    EXPECT_EQ(c->state().status, VoiceStatus::listening);
    timers->advance(1);
    EXPECT_EQ(c->state().status, VoiceStatus::heard);
    EXPECT_EQ(c->state().words, "hello");

    // A final result before the timer finishes at once and the timer does nothing more.
    runTask(c->start(locale("en", {}, "US")));
    runTask(c->stop());
    engine->hear("world", true);
    EXPECT_EQ(c->state().words, "world");
    timers->advance(5000);
    // Two dictations, two outcomes: had the timer of the second still fired, a third would be
    // here.
    EXPECT_EQ(outcomes, (QStringList{"heard/en-US", "heard/en-US"}));
}

TEST_F(TermVoiceInputControllerTest, FailuresToStartEndInTheirStates) {
    // The rows follow the order of the checks. A missing permission comes before a missing engine,
    // then the language has to be supported, and last the listening itself may fail. Only that
    // last failure happens while the controller holds the speech engine, so only there is a
    // release expected.
    const struct {
        bool available;
        bool permission;
        bool failListen;
        LocaleCode locale;
        VoiceStatus status;
        QString outcome;
        int releases;
    } cases[]{
        {false, false, false, locale("en", {}, "US"), VoiceStatus::permissionDenied, "permission_denied/en-US", 0},
        {false, true, false, locale("en", {}, "US"), VoiceStatus::unavailable, "unavailable/en-US", 0},
        {true, true, false, locale("fr", {}, "FR"), VoiceStatus::unsupportedLanguage, "unsupported_language/fr-FR", 0},
        {true, true, true, locale("en", {}, "US"), VoiceStatus::unavailable, "unavailable/en-US", 1},
    };
    for (const auto& k : cases) {
        // Each case gets a fresh engine, set up before `make` hands it to the controller.
        engine = std::make_shared<FakeSpeechEngine>();
        engine->available = k.available;
        engine->permission = k.permission;
        engine->failListen = k.failListen;
        releases = 0;
        outcomes.clear();
        auto c = make();
        runTask(c->start(k.locale));
        EXPECT_EQ(c->state().status, k.status) << k.outcome.toStdString();
        // A failed start keeps its locale in the state, as the outcome names the language too.
        EXPECT_EQ(c->state().locale, k.locale);
        EXPECT_EQ(outcomes, QStringList{k.outcome});
        EXPECT_EQ(releases, k.releases) << k.outcome.toStdString();
        EXPECT_FALSE(c->isHeld());
    }
}

TEST_F(TermVoiceInputControllerTest, AFailingCallIsGuardedAndFallsBack) {
    engine->failLocaleIds = true;  // no locales: the locale's own tag
    auto c = make();
    runTask(c->start(locale("en", {}, "GB")));
    // The hyphen shows where this came from: it is the tag that `pickSpeechLocaleId` builds for an
    // empty list. A failure to list the identifiers is thus treated as having none and does not
    // end the start.
    EXPECT_EQ(engine->listenedLocales, std::vector<QString>{"en-GB"});
    EXPECT_EQ(c->state().status, VoiceStatus::listening);
}

TEST_F(TermVoiceInputControllerTest, ASecondStartDropsTheFirstAndSharesItsInitialisation) {
    engine->holdInitialize();
    auto c = make();
    bool firstDone = false;
    // The lambda captures nothing and takes pointers as parameters, because the closure is gone
    // after this statement while the coroutine is still suspended.
    auto first = [](TermVoiceInputController* c, bool* done) -> QCoro::Task<void> {
        const LocaleCode english = LocaleCode::fromSubtags("en", {}, "US");
        co_await c->start(english);
        *done = true;
    }(c.get(), &firstDone);
    EXPECT_EQ(c->state().status, VoiceStatus::starting);
    bool secondDone = false;
    auto second = [](TermVoiceInputController* c, bool* done) -> QCoro::Task<void> {
        const LocaleCode spanish = LocaleCode::fromSubtags("es", {}, "ES");
        co_await c->start(spanish);
        *done = true;
    }(c.get(), &secondDone);
    // The second start takes over the state at once, although the first is still waiting for the
    // engine.
    EXPECT_EQ(c->state().locale, locale("es", {}, "ES"));
    engine->openInitialize();
    // Both tasks must end: the dropped start returns without listening and does not leave its
    // caller waiting. They also write to the local flags, so they have to be done before the test
    // returns.
    ASSERT_TRUE(waitUntil([&] { return firstDone && secondDone; }));
    EXPECT_EQ(engine->initializeCalls, 1);
    EXPECT_EQ(engine->listenedLocales, std::vector<QString>{"es_ES"});
    EXPECT_EQ(c->state().status, VoiceStatus::listening);
}

TEST_F(TermVoiceInputControllerTest, ErrorsEndOnlyWhenTheyMeanSomething) {
    auto c = make();
    runTask(c->start(locale("en", {}, "US")));
    engine->hear("cat", false);
    engine->onError("error_no_match", false);  // passing, without a status: ignored
    EXPECT_EQ(c->state().status, VoiceStatus::listening);
    // This text has a status of its own, so it ends the dictation as a refusal and the word
    // already heard is not used.
    engine->onError("error_permission", true);
    EXPECT_EQ(c->state().status, VoiceStatus::permissionDenied);
    EXPECT_EQ(releases, 1);

    runTask(c->start(locale("en", {}, "US")));
    engine->hear("Dog", false);
    engine->onError("error_network", true);  // permanent, without a status: finishes
    EXPECT_EQ(c->state().status, VoiceStatus::heard);
    EXPECT_EQ(c->state().words, "dog");
    EXPECT_EQ(outcomes, (QStringList{"permission_denied/en-US", "heard/en-US"}));
}

TEST_F(TermVoiceInputControllerTest, TheLevelIsRelativeToTheRangeHeard) {
    auto c = make();
    runTask(c->start(locale("en", {}, "US")));
    for (double x : {-40.0, -39.5, -39.2}) {
        engine->onSoundLevel(x);
        EXPECT_EQ(c->state().level, 0.0) << x;  // all within 1 of each other
    }
    // The range now runs from -40 to -20. This level gives (-20 + 40) / 20 = 1, and the next gives
    // (-30 + 40) / 20 = 0.5.
    engine->onSoundLevel(-20.0);
    EXPECT_DOUBLE_EQ(c->state().level, 1.0);
    engine->onSoundLevel(-30.0);
    EXPECT_DOUBLE_EQ(c->state().level, 0.5);
}

TEST_F(TermVoiceInputControllerTest, CancelAndDisposalDropTheDictation) {
    auto c = make();
    runTask(c->start(locale("en", {}, "US")));
    engine->hear("hello", false);
    // Unlike a stop, a cancel takes effect without the pause for a final result and discards the
    // word heard so far.
    runTask(c->cancel());
    EXPECT_EQ(c->state(), TermVoiceInputState{});
    EXPECT_EQ(engine->cancelCalls, 1);
    EXPECT_EQ(releases, 1);
    engine->hear("hello again", true);  // the old generation's callbacks change nothing
    EXPECT_EQ(c->state(), TermVoiceInputState{});

    // A stop while starting is a cancel.
    engine->holdInitialize();
    auto starting = c->start(locale("en", {}, "US"));
    runTask(c->stop());
    EXPECT_EQ(c->state().status, VoiceStatus::idle);
    // The dropped start resumes now and must notice that it was dropped: the state stays idle and
    // there is no second listening.
    engine->openInitialize();
    settle();
    EXPECT_EQ(c->state().status, VoiceStatus::idle);
    EXPECT_EQ(engine->listenedLocales.size(), 1u);

    runTask(c->start(locale("en", {}, "US")));
    c.reset();  // the screen goes away while listening
    settle();
    // Only two engine cancels and two releases stand against three reported cancellations: the one
    // during start-up had no listening to cancel and nothing to release.
    EXPECT_EQ(engine->cancelCalls, 2);
    EXPECT_EQ(releases, 2);
    EXPECT_EQ(outcomes, (QStringList{"cancelled/en-US", "cancelled/en-US", "cancelled/en-US"}));
}

TEST(SpeechToTextEngineTest, ForwardsTheRecogniserWithTheListeningSettings) {
    auto recognizer = std::make_shared<FakeSpeechRecognizer>();
    recognizer->available = true;
    SpeechToTextEngine engine(recognizer);
    // The tests' own marks make the flags visible in the text: "!" follows a permanent error and
    // "." a final result.
    QStringList statuses, errors, results;
    std::vector<double> levels;
    // Errors and statuses are wired once here, while words and sound levels come through the
    // callbacks given to each `listen`.
    EXPECT_TRUE(runTask(engine.initialize([&](const QString& e, bool p) { errors << e + (p ? "!" : ""); },
                                      [&](const QString& s) { statuses << s; })));
    EXPECT_EQ(runTask(engine.localeIds()), QStringList{"en_US"});
    runTask(engine.listen("en_US", [&](const QString& w, bool f) { results << w + (f ? "." : ""); },
                      [&](double l) { levels.push_back(l); }));
    ASSERT_EQ(recognizer->listens.size(), 1u);
    const auto& o = recognizer->listens[0];
    EXPECT_EQ(o.localeId, "en_US");
    EXPECT_TRUE(o.partialResults);
    // The recogniser is told to end after a pause of 2 seconds or after 15 seconds in all, so a
    // dictation can end without a stop from the user.
    EXPECT_EQ(o.pauseForMs, 2000);
    EXPECT_EQ(o.listenForMs, 15000);
    EXPECT_TRUE(o.cancelOnError);
    recognizer->hear("hi", false);
    recognizer->hear("hi there", true);
    recognizer->level(-12.5);
    recognizer->fail("error_busy", true);
    recognizer->status("done");
    // The test sends only "done"; "listening" came from the recogniser when `listen` was called,
    // and the wrapper passes both on unchanged.
    EXPECT_EQ(statuses, (QStringList{"listening", "done"}));
    EXPECT_EQ(results, (QStringList{"hi", "hi there."}));
    EXPECT_EQ(levels, std::vector<double>{-12.5});
    EXPECT_EQ(errors, QStringList{"error_busy!"});
    // Stop and cancel each reach their own call on the recogniser once, so neither stands in for
    // the other.
    runTask(engine.stop());
    runTask(engine.cancel());
    EXPECT_EQ(recognizer->stops, 1);
    EXPECT_EQ(recognizer->cancels, 1);
}

}  // namespace
}  // namespace tavirol::test
