/*
 * Drives the speech recognizer without a microphone: the fixture feeds silence as PCM data and
 * collects status, result and level signals, which the tests compare after running the event loop.
 * initialize() comes before listen(), and one listening has to end before the next begins. Pause
 * and time limit are reached by the amount of audio fed, not by waiting, so a second of silence
 * takes only as long as its decoding.
 */
#include "base/errors/app_error.h"
#include "platform/desktop_speech_recognizer.h"
#include "support/run_task.h"
#include "support/temp_dir_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// Decodes with the installed model, fed by the test instead of a microphone.
class DesktopSpeechRecognizerTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        DesktopSpeechOptions options;
        options.useMicrophone = false;
        recognizer = std::make_unique<DesktopSpeechRecognizer>(options);
        QObject::connect(recognizer.get(), &SpeechRecognizer::statusChanged, [this](const QString& s) { statuses << s; });
        // A final result is marked with a suffix, so one string list checks both text and
        // finality: an empty final result reads "|final".
        QObject::connect(recognizer.get(), &SpeechRecognizer::resultReceived,
                         [this](const QString& w, bool f) { results << w + (f ? "|final" : ""); });
        QObject::connect(recognizer.get(), &SpeechRecognizer::soundLevelChanged,
                         [this](double l) { levels.push_back(l); });
    }
    // Feeds `ms` of silence in steps of 250 ms, each decoded before the next.
    void feedSilence(int ms) {
        // Stops early when the recognizer ends listening by itself, so ms is an upper bound.
        for (int fed = 0; fed < ms && recognizer->isListening(); fed += 250) {
            const qint64 before = recognizer->samplesDecoded();
            // A quarter of a second of samples at two bytes each; zero bytes are silence.
            recognizer->feed(QByteArray(DesktopSpeechRecognizer::kSampleRate / 4 * 2, '\0'));
            // Also ends when listening stops, since the sample count need not grow after that.
            waitUntil([&] { return !recognizer->isListening() || recognizer->samplesDecoded() > before; });
        }
    }
    template <class F>
    static void waitUntil(F done) {
        // Gives up silently after 10 seconds; the expectation that follows then reports the
        // failure.
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    void waitForDone() {
        waitUntil([&] { return statuses.contains("done"); });
    }

    std::unique_ptr<DesktopSpeechRecognizer> recognizer;
    QStringList statuses, results;
    std::vector<double> levels;
};

TEST_F(DesktopSpeechRecognizerTest, ListensInUsEnglishUntilAPauseOrTheTimeLimit) {
    ASSERT_TRUE(runTask(recognizer->initialize()));
    EXPECT_EQ(runTask(recognizer->localeIds()), QStringList{"en_US"});
    EXPECT_TRUE(runTask(recognizer->hasPermission()));
    EXPECT_THROW(runTask(recognizer->listen({.localeId = "fr_FR"})), AppError);

    // Silence: done once the pause has passed, with an empty final result.
    runTask(recognizer->listen({.localeId = "en_US", .pauseForMs = 1000, .listenForMs = 15000}));
    EXPECT_EQ(statuses, QStringList{"listening"});
    // The locale is accepted with a hyphen too, as the time limit case below shows, so this
    // failure comes from the listening still in progress.
    EXPECT_THROW(runTask(recognizer->listen({.localeId = "en-US"})), AppError);  // busy
    // 750 ms stay under the pause of 1000 ms; the next 250 ms reach it exactly and end the
    // listening.
    feedSilence(750);
    EXPECT_TRUE(recognizer->isListening());
    feedSilence(250);
    EXPECT_FALSE(recognizer->isListening());
    waitForDone();
    EXPECT_EQ(statuses, (QStringList{"listening", "done"}));
    EXPECT_EQ(results, QStringList{"|final"});
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(levels.front(), -90.0);

    // The time limit ends listening whatever the pause.
    statuses.clear();
    results.clear();
    runTask(recognizer->listen({.localeId = "en-US", .pauseForMs = 60000, .listenForMs = 1500}));
    // 1250 ms stay under the limit of 1500 ms and the next step reaches it, while the pause of
    // 60000 ms is far off.
    feedSilence(1250);
    EXPECT_TRUE(recognizer->isListening());
    feedSilence(250);
    waitForDone();
    EXPECT_EQ(statuses, (QStringList{"listening", "done"}));

    // A cancel drops the result.
    statuses.clear();
    results.clear();
    runTask(recognizer->listen({.localeId = "en_US"}));
    feedSilence(250);
    runTask(recognizer->cancel());
    // A cancelled listening ends with "notListening" instead of "done", so waitForDone() would not
    // see its end.
    EXPECT_EQ(statuses, (QStringList{"listening", "notListening"}));
    EXPECT_TRUE(results.isEmpty());
}

TEST_F(DesktopSpeechRecognizerTest, AMissingModelCannotBeUsed) {
    DesktopSpeechOptions options;
    options.useMicrophone = false;
    options.modelDir = "/nonexistent/model";
    DesktopSpeechRecognizer missing(options);
    EXPECT_FALSE(runTask(missing.initialize()));
    EXPECT_THROW(runTask(missing.listen({.localeId = "en_US"})), AppError);
}

TEST(DesktopSpeechLevelTest, LevelsAreDecibelsBelowFullScale) {
    const auto level = [](qint16 v) {
        QByteArray pcm(320, '\0');
        // The sign alternates but the magnitude stays v, so peak and root mean square agree. 160
        // samples of two bytes fill the 320 bytes.
        for (int i = 0; i < 160; ++i) reinterpret_cast<qint16*>(pcm.data())[i] = (i % 2 ? v : qint16(-v));
        return DesktopSpeechRecognizer::soundLevelOf(pcm);
    };
    // Zero has no finite logarithm, so silence gets the fixed floor of -90.
    EXPECT_EQ(level(0), -90.0);
    EXPECT_NEAR(level(32767), 0.0, 0.01);
    // 3277 is about a tenth of full scale, and 20 * log10(0.1) = -20.
    EXPECT_NEAR(level(3277), -20.0, 0.01);
    EXPECT_LT(level(100), level(1000));
}

}  // namespace
}  // namespace tavirol::test
