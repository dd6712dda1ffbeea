/*
 * Checks how terms become audio, from pure naming and splitting rules up to playback. The rule
 * tests call static functions and need no fixture. The fixture tests script the backend, run a
 * service call and count the requests, which is how a cache hit is told from a new fetch: a hit
 * leaves the count unchanged. Scripting a route again replaces its earlier answer, so the order of
 * script, call and check within a test matters. The lower calls throw on a failed request, while
 * the playing and widget calls turn the failure into a log entry.
 */
#include "shared/services/learning_audio/learning_audio_fixture.h"

#include <QDir>
#include <QFileInfo>

namespace tavirol::test {
namespace {

using LearningAudioServiceTest = LearningAudioTest;

QString repeated(const QString& piece, int n) { return piece.repeated(n); }

// The limit is 240 code points for a chunk. Words are joined by a blank as long as the total stays
// within it, and a longer word is cut into pieces of its own.
TEST(LearningAudioRulesTest, ChunksCountCodePointsAndTheJoiningBlank) {
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // one code point, two UTF-16 units
    struct Case {
        const char* name;
        QString text;
        std::vector<QString> chunks;
    };
    // 120 + 1 + 119 is exactly 240 and stays whole, while 120 + 1 + 120 is 241 and splits, losing
    // the blank. The 250 letters give 240 and 10, and neither "hi" nor "yo" joins these pieces,
    // although "yo" would fit beside the last ten. The emoji case has 480 UTF-16 units, so
    // counting with QString::size would wrongly split it.
    const std::vector<Case> cases{
        {"two words", "a b", {"a b"}},
        {"blank", " \t\n ", {}},
        {"241 without a blank", repeated("x", 241), {repeated("x", 240), "x"}},
        {"240 code points of two units each", repeated(emoji, 240), {repeated(emoji, 240)}},
        {"words filling 240 with the blank", repeated("a", 120) + " " + repeated("b", 119),
         {repeated("a", 120) + " " + repeated("b", 119)}},
        {"the blank tips it over", repeated("a", 120) + " " + repeated("b", 120), {repeated("a", 120), repeated("b", 120)}},
        {"a long word between short ones", "hi " + repeated("y", 250) + " yo", {"hi", repeated("y", 240), repeated("y", 10), "yo"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LearningAudioService::pronunciationChunks(c.text), c.chunks) << c.name;
}

TEST(LearningAudioRulesTest, FileNamesStayShortSafeAndApart) {
    const auto role = CourseVoiceRole::learning;
    // A name is the file-safe text, the role and, when a sense id is given, "_s" with its number,
    // so two senses of one spelling get separate files.
    EXPECT_EQ(LearningAudioService::pronunciationFileName("polish", role, std::nullopt), "polish_learning.mp3");
    EXPECT_EQ(LearningAudioService::pronunciationFileName("polish", CourseVoiceRole::translation, 42),
              "polish_translation_s42.mp3");
    // Texts that the file-safe form folds together keep files of their own.
    const QString upper = LearningAudioService::pronunciationFileName("Polish", role, std::nullopt);
    // Folding to lower case alone would give "Polish" the file of "polish", and one would then
    // play the other's audio.
    EXPECT_NE(upper, "polish_learning.mp3");
    EXPECT_TRUE(upper.startsWith("polish_")) << upper.toStdString();
    EXPECT_NE(LearningAudioService::shortFileText("a b"), LearningAudioService::shortFileText("a.b"));

    // 200 characters is the longest text kept as it is; one more switches to the shortened form.
    const QString safe200 = repeated("a", 200);
    EXPECT_EQ(LearningAudioService::shortFileText(safe200), safe200);
    // The shortened form is 191 characters of the text, an underscore and 8 hash digits: 191 + 1 +
    // 8 = 200.
    const QString stem = LearningAudioService::shortFileText(repeated("a", 201));
    EXPECT_EQ(stem.size(), 200);
    EXPECT_TRUE(stem.startsWith(repeated("a", 191) + "_")) << stem.toStdString();
    // The hash is taken over the UTF-8 of the whole text, not of the part that was cut. It is
    // padded with zeros to 8 digits, as a small hash would otherwise shorten the name.
    EXPECT_EQ(stem.right(8), QStringLiteral("%1").arg(LearningAudioService::fnv1a32(repeated("a", 201).toUtf8()), 8, 16,
                                                      QLatin1Char('0')));
    // Pins the hash to fixed results. A different hash would give long texts other names, and
    // files already stored under the old ones would no longer be found.
    EXPECT_EQ(LearningAudioService::fnv1a32(""), 0x811c9dc5u);
    EXPECT_EQ(LearningAudioService::fnv1a32("a"), 0xe40c292cu);
    // Long texts outside ASCII and texts with path characters give single safe names.
    EXPECT_LE(LearningAudioService::shortFileText(repeated(QString::fromUtf8("\xE6\x97\xA5"), 240)).size(), 200);
    // The text becomes part of a path, so separators and a leading dot must not survive, or a term
    // could name a file outside its folder.
    for (const QString text : {QStringLiteral("../../etc/passwd"), QStringLiteral(".."), QStringLiteral("a/b\\c")}) {
        const QString name = LearningAudioService::pronunciationFileName(text, role, std::nullopt);
        EXPECT_FALSE(name.contains('/') || name.contains('\\') || name.startsWith('.')) << name.toStdString();
    }
    // This voice has nothing but a name, which is folded to lower case with underscores for the
    // dashes; the file name then ends in "unnamed_voice".
    Voice voice;
    voice.name = QStringLiteral("en-US-Neural2-F");
    EXPECT_EQ(LearningAudioService::voicePreviewFileName("r1", role, "Ava", voice), "r1_learning_ava_en_us_neural2_f_unnamed_voice.mp3");
    // The course id is cleaned as well, not just the texts.
    EXPECT_FALSE(LearningAudioService::voicePreviewFileName("../x", role, "Ava", voice).contains('/'));
}

TEST(LearningAudioRulesTest, OnlyTheLearningVoiceOfJapaneseOrArabicReadsByMeaning) {
    struct Case {
        QString learning;
        CourseVoiceRole role;
        bool reads;
    };
    // The language part decides, whatever its case and whether a dash or an underscore follows.
    // "jav" guards against a plain test for the prefix "ja".
    for (const auto& c : std::vector<Case>{{"ja", CourseVoiceRole::learning, true},
                                           {"ja-JP", CourseVoiceRole::learning, true},
                                           {"AR_eg", CourseVoiceRole::learning, true},
                                           {"ja", CourseVoiceRole::translation, false},
                                           {"de", CourseVoiceRole::learning, false},
                                           {"jav", CourseVoiceRole::learning, false}}) {
        LearningCourse course = LearningCourse::fromCodes(c.learning, "en-US");
        // Sets the code again exactly as the case writes it, so that the rule sees this spelling
        // whatever fromCodes stored.
        course.learningLanguageCode = c.learning;
        EXPECT_EQ(LearningAudioService::readsByMeaning(course, c.role), c.reads) << c.learning.toStdString();
    }
}

TEST_F(LearningAudioServiceTest, ALongTextGoesOutInChunksOneAfterAnotherAndItsAudioIsJoined) {
    const auto course = syncedCourse("de_en-US", "r1");
    // A list is answered one entry per request, so the first chunk gets "AAA" and the second "BB";
    // the joined audio thus shows the order too.
    backend.script("POST", kCourses + "/r1/pronunciations", {audioAnswer("AAA"), audioAnswer("BB")});

    // 241 letters make a chunk of 240 and one of 1. The pause belongs to the end of the text, so
    // it goes with the last chunk alone, and the sense id 42 is dropped because the course is
    // German.
    const auto answer = run(audio().textToSpeech(repeated("x", 241), course, CourseVoiceRole::learning, 0.5, 42));

    EXPECT_EQ(answer.audioContentAsBytes(), "AAABB");
    const auto sent = requestsTo("/pronunciations");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].jsonBody().value("text", ""), std::string(240, 'x'));
    EXPECT_FALSE(sent[0].jsonBody().contains("sense_id"));
    EXPECT_FALSE(sent[0].jsonBody().contains("pause_seconds"));
    EXPECT_EQ(sent[1].jsonBody().value("text", ""), "x");
    EXPECT_FALSE(sent[1].jsonBody().contains("sense_id"));
    EXPECT_EQ(sent[1].jsonBody().value("pause_seconds", 0.0), 0.5);

    // A blank text gives no chunks, so no request is made and the audio stays unset rather than
    // becoming an empty string.
    const auto none = run(audio().textToSpeech("   ", course, CourseVoiceRole::learning));
    EXPECT_FALSE(none.audioBase64.has_value());
    EXPECT_EQ(requestsTo("/pronunciations").size(), 2u);
}

TEST_F(LearningAudioServiceTest, AJapaneseTermsSenseReachesItsFileAndRequestAndA400IsAskedOnceWithout) {
    const auto course = syncedCourse("ja_en-US", "r1", "ja-JP-Standard-A");
    // The backend's course names the same voice as the stored one, so both point to the same
    // folder.
    backend.script("GET", kCourses + "/r1", ScriptedAnswer::json(apiCourseWithVoice("r1", "ja", "en-US", "ja-JP-Standard-A")));
    backend.script("POST", kCourses + "/r1/pronunciations", audioAnswer("JA"));

    // The folder comes from the voice and the file name from text, role and sense:
    // "ja-JP-Standard-A" becomes "ja_jp_standard_a", and sense 42 adds "_s42".
    const QString file = run(audio().cachedPronunciation("taberu", course, CourseVoiceRole::learning, 42));
    EXPECT_TRUE(file.endsWith("/ja_jp_standard_a/taberu_learning_s42.mp3")) << file.toStdString();
    EXPECT_EQ(readAll(file), "JA");
    EXPECT_EQ(requestsTo("/pronunciations").back().jsonBody().value("sense_id", 0), 42);

    // The translation role and a German course leave the sense out of name and request.
    const QString translation = run(audio().cachedPronunciation("eat", course, CourseVoiceRole::translation, 42));
    EXPECT_TRUE(translation.endsWith("/Unknown/eat_translation.mp3")) << translation.toStdString();
    EXPECT_FALSE(requestsTo("/pronunciations").back().jsonBody().contains("sense_id"));

    // Empties the record so that the count of two below covers just the refused request and its
    // repeat.
    backend.clearRequests();
    backend.script("POST", kCourses + "/r1/pronunciations",
                   {ScriptedAnswer::errorBody(400, "bad_request", "unknown sense"), audioAnswer("RETRY")});
    // Calls textToSpeech directly, so no stored file can answer in place of the backend.
    const auto retried = run(audio().textToSpeech("nomu", course, CourseVoiceRole::learning, std::nullopt, 7));
    EXPECT_EQ(retried.audioContentAsBytes(), "RETRY");
    auto sent = requestsTo("/pronunciations");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].jsonBody().value("sense_id", 0), 7);
    EXPECT_FALSE(sent[1].jsonBody().contains("sense_id"));

    // A second refusal is passed on; without a sense id a 400 is not retried.
    backend.clearRequests();
    // A single answer serves repeated requests, so the repeat without the sense id is refused as
    // well. Two requests, not more, show that the retry does not loop.
    backend.script("POST", kCourses + "/r1/pronunciations", ScriptedAnswer::errorBody(400, "bad_request", "no"));
    EXPECT_THROW(run(audio().textToSpeech("nomu", course, CourseVoiceRole::learning, std::nullopt, 7)), HttpException);
    EXPECT_EQ(requestsTo("/pronunciations").size(), 2u);
    backend.clearRequests();
    // With no sense id there is nothing to leave out, so the first refusal reaches the caller
    // after one request.
    EXPECT_THROW(run(audio().textToSpeech("nomu", course, CourseVoiceRole::learning)), HttpException);
    EXPECT_EQ(requestsTo("/pronunciations").size(), 1u);
}

TEST_F(LearningAudioServiceTest, APronunciationIsFetchedOncePerVoiceAndAnEmptyFileCountsAsMissing) {
    const auto course = syncedCourse("de_en-US", "r1", "de-DE-Standard-A");
    backend.script("GET", kCourses + "/r1", ScriptedAnswer::json(apiCourseWithVoice("r1", "de", "en-US", "de-DE-Standard-A")));
    backend.script("POST", kCourses + "/r1/pronunciations", audioAnswer("DE"));

    const QString first = run(audio().cachedPronunciation("Haus", course, CourseVoiceRole::learning, std::nullopt));
    // The same path comes back and the count stays at one, so the second call was answered from
    // the file.
    EXPECT_EQ(run(audio().cachedPronunciation("Haus", course, CourseVoiceRole::learning, std::nullopt)), first);
    EXPECT_EQ(requestsTo("/pronunciations").size(), 1u);

    // Cuts the stored file to zero bytes. Testing for existence alone would accept it and play
    // silence from then on; instead it is fetched again to the same path.
    QFile(first).resize(0);
    run(audio().cachedPronunciation("Haus", course, CourseVoiceRole::learning, std::nullopt));
    EXPECT_EQ(requestsTo("/pronunciations").size(), 2u);
    EXPECT_EQ(readAll(first), "DE");

    // After a change of the course's voice the file is looked up in the new voice's folder
    // and fetched anew.
    LearningCourse changedVoice = course;
    // Changes a copy, not the database row. The file of the old voice still exists, so a third
    // request proves that the lookup uses the new voice's folder.
    changedVoice.learningVoiceName = QStringLiteral("de-DE-Standard-B");
    backend.script("GET", kCourses + "/r1", ScriptedAnswer::json(apiCourseWithVoice("r1", "de", "en-US", "de-DE-Standard-B")));
    const QString changed = run(audio().cachedPronunciation("Haus", changedVoice, CourseVoiceRole::learning, std::nullopt));
    EXPECT_TRUE(changed.contains("/de_de_standard_b/")) << changed.toStdString();
    EXPECT_EQ(requestsTo("/pronunciations").size(), 3u);
}

TEST_F(LearningAudioServiceTest, PlayingNeverFailsTowardsTheCallerAndAnEmptyTextDoesNothing) {
    const auto course = syncedCourse("de_en-US", "r1");
    // An empty text returns before the course is asked for or a player is made.
    run(audio().textToSpeechCached("", course, CourseVoiceRole::learning));
    EXPECT_EQ(backend.requestCount(), 0u);
    EXPECT_TRUE(players->made.empty());

    backend.script("GET", kCourses + "/r1", ScriptedAnswer::json(apiCourseWithVoice("r1", "de", "en-US", "")));
    backend.script("POST", kCourses + "/r1/pronunciations", ScriptedAnswer::errorBody(500, "internal", "down"));
    // The course has no voice, so its audio belongs in the "Unknown" folder. The path is worked
    // out here to check for it after both the failure and the success.
    const QString file = fileSystemServicePod().voiceDirectory("Unknown") + "/" +
                         LearningAudioService::pronunciationFileName("Haus", CourseVoiceRole::learning, std::nullopt);
    // The 500 that textToSpeech would throw is caught and logged here. No file may remain, or the
    // next call would take it for a cached pronunciation.
    run(audio().textToSpeechCached("Haus", course, CourseVoiceRole::learning));
    EXPECT_TRUE(logText().contains("Error playing cached pronunciation for Haus"));
    EXPECT_FALSE(QFileInfo::exists(file));

    // The same call now succeeds, so the earlier failure has not been remembered.
    backend.script("POST", kCourses + "/r1/pronunciations", audioAnswer("DE"));
    run(audio().textToSpeechCached("Haus", course, CourseVoiceRole::learning));
    // The fake player records its steps as text; "source" with the path shows that the stored file
    // was loaded.
    const auto word = players->byId("terms_player_0");
    ASSERT_TRUE(word);
    EXPECT_TRUE(word->steps.contains("source " + file)) << word->steps.join(", ").toStdString();
}

TEST_F(LearningAudioServiceTest, AVoiceSampleIsFetchedOnceAndAnUnsyncedCourseOnlyLogs) {
    const auto course = syncedCourse("de_en-US", "r1");
    backend.script("GET", kCourses + "/r1", ScriptedAnswer::json(apiCourseWithVoice("r1", "de", "en-US", "")));
    backend.script("GET", kCourses + "/r1/voice-preview", audioAnswer("SAMPLE"));
    Voice voice;
    voice.name = QStringLiteral("de-DE-Standard-A");
    // An empty list of languages gives the same "unnamed_voice" ending as a voice whose list was
    // never set.
    voice.languageCodes = std::vector<QString>{};

    run(audio().playCourseVoicePreview("Anna", course, CourseVoiceRole::learning, voice));
    // The repeat plays from the file that the first call stored, so one request serves both.
    run(audio().playCourseVoicePreview("Anna", course, CourseVoiceRole::learning, voice));
    EXPECT_EQ(requestsTo("/voice-preview").size(), 1u);
    // Samples lie directly in the terms-audio folder, not in a voice folder; course id, role,
    // shown name and voice keep them apart.
    const QString sample = fileSystemServicePod().termsAudioDirectory() + "/r1_learning_anna_de_de_standard_a_unnamed_voice.mp3";
    EXPECT_EQ(readAll(sample), "SAMPLE");

    QFile(sample).resize(0);
    run(audio().playCourseVoicePreview("Anna", course, CourseVoiceRole::learning, voice));
    EXPECT_EQ(requestsTo("/voice-preview").size(), 2u);

    // The backend refuses to create the course: nothing plays, the failure is logged.
    auto unsynced = storeCourse("fr_en-US", "u1", LearningCourseSyncStatus::pendingCreate);
    backend.script("POST", kCourses, ScriptedAnswer::errorBody(500, "internal", "down"));
    run(audio().playCourseVoicePreview("Léa", unsynced, CourseVoiceRole::learning, voice));
    EXPECT_TRUE(logText().contains("Error playing voice preview for Léa"));
}

TEST_F(LearningAudioServiceTest, ATermSpeaksItsTextsInTheirRolesAndTheWidgetFileNeverFails) {
    const auto course = syncedCourse("ja_en-US", "r1", "ja-JP-Standard-A");
    backend.script("GET", kCourses + "/r1", ScriptedAnswer::json(apiCourseWithVoice("r1", "ja", "en-US", "ja-JP-Standard-A")));
    backend.script("POST", kCourses + "/r1/pronunciations", audioAnswer("JA"));
    // The sense id is set so that the origin request can be seen to carry it and the translation
    // request to omit it.
    WordIsar term = WordIsar::create("u1", {.course = course, .remoteSenseId = 42, .text = "neko", .translation = "cat"});

    // No course: nothing is asked and nothing is logged.
    WordIsar loose = term;
    loose.course.reset();
    run(audio().textToSpeechWordAndPlay(loose, TtsTarget::origin));
    EXPECT_EQ(run(audio().wordPronunciationFile(loose, true)), std::nullopt);
    EXPECT_EQ(backend.requestCount(), 0u);

    // The translation is played first and checked at once, since back() gives the latest request
    // and the origin call adds its own.
    run(audio().textToSpeechWordAndPlay(term, TtsTarget::translation));
    EXPECT_EQ(requestsTo("/pronunciations").back().jsonBody().value("role", ""), "translation");
    EXPECT_FALSE(requestsTo("/pronunciations").back().jsonBody().contains("sense_id"));
    run(audio().textToSpeechWordAndPlay(term, TtsTarget::origin));
    EXPECT_EQ(requestsTo("/pronunciations").back().jsonBody().value("sense_id", 0), 42);
    // The count stays at two, one request each for translation and origin.
    run(audio().textToSpeechWordAndPlay(term, TtsTarget::example));  // no example: nothing
    EXPECT_EQ(requestsTo("/pronunciations").size(), 2u);

    // The widget's file: the cached one, none when missing and not to be made.
    const auto cached = run(audio().wordPronunciationFile(term, false));
    ASSERT_TRUE(cached);
    // The expected name is built from displayText, not from the raw text field, as the file is
    // named after what the term shows.
    const QString name =
        LearningAudioService::pronunciationFileName(WordIsarX::displayText(term), CourseVoiceRole::learning, 42);
    EXPECT_TRUE(cached->endsWith("/ja_jp_standard_a/" + name)) << cached->toStdString();
    // Another text means another file name, so the stored file of "neko" is not returned for
    // "inu".
    WordIsar other = term;
    other.text = QStringLiteral("inu");
    EXPECT_EQ(run(audio().wordPronunciationFile(other, false)), std::nullopt);
    backend.script("POST", kCourses + "/r1/pronunciations", ScriptedAnswer::errorBody(500, "internal", "down"));
    // With true a fetch is tried; its failure gives an empty result and a log entry instead of an
    // exception.
    EXPECT_EQ(run(audio().wordPronunciationFile(other, true)), std::nullopt);
    EXPECT_TRUE(logText().contains("No pronunciation for the widget"));
}

}  // namespace
}  // namespace tavirol::test
