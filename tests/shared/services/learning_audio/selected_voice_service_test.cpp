/*
 * Checks how a course's voice is picked, saved and announced. The static rules come first: which
 * voices count as valid and which of several options becomes the default. The fixture tests then
 * follow getCurrentVoice, which answers a valid voice or picks one from the backend's options and
 * saves it, and saveVoice, which sends the choice, removes the voice's folder of stored audio and
 * emits changed. Checks look at the requests, the database, the folder and the signal, because a
 * save must reach them all.
 */
#include "shared/services/learning_audio/learning_audio_fixture.h"
#include "shared/services/selected_voice_service.h"

#include <QDir>
#include <QSignalSpy>

namespace tavirol::test {
namespace {

using SelectedVoiceServiceTest = LearningAudioTest;

// A null gender leaves the key out altogether, which makes an option that is not valid.
Json option(const std::string& name, const char* gender, bool isFree, bool isDefault) {
    Json v{{"name", name}, {"language_codes", Json::array({"de-DE"})}, {"is_free", isFree}, {"is_default", isDefault}};
    if (gender) v["ssml_gender"] = gender;
    return v;
}

Voice voiceNamed(const QString& name) {
    Voice v;
    v.name = name;
    v.languageCodes = std::vector<QString>{QStringLiteral("de-DE")};
    v.ssmlGender = QStringLiteral("MALE");
    return v;
}

TEST(SelectedVoiceRulesTest, ValidityAndTheDefaultAmongOptions) {
    auto named = [](const char* name, bool isFree, bool isDefault, bool gender = true) {
        Voice v;
        v.name = QString::fromUtf8(name);
        if (gender) v.ssmlGender = QStringLiteral("FEMALE");
        v.isFree = isFree;
        v.isDefault = isDefault;
        return v;
    };
    // Validity needs a gender and a name that is not a Wavenet one; being free or the default
    // plays no part.
    EXPECT_TRUE(VoiceX::isValid(named("de-DE-Standard-A", false, false)));
    EXPECT_FALSE(VoiceX::isValid(named("de-DE-Wavenet-A", false, false)));
    EXPECT_FALSE(VoiceX::isValid(named("de-DE-Standard-A", false, false, false)));
    EXPECT_FALSE(VoiceX::isValid(Voice{}));

    struct Case {
        const char* name;
        std::vector<Voice> options;
        std::optional<QString> chosen;
    };
    // In the first case B wins as the valid default, though A is free and comes earlier. In the
    // second the default is a Wavenet voice, so it is passed over, and D is taken before C because
    // it is free. With nothing valid the first option is returned all the same, so a caller has to
    // check the result's validity itself.
    const std::vector<Case> cases{
        {"a valid default first", {named("A", true, false), named("B", false, true)}, "B"},
        {"a Wavenet default gives way to a later free one",
         {named("de-Wavenet-A", false, true), named("C", false, false), named("D", true, false)}, "D"},
        {"nothing valid: the first voice", {named("x-Wavenet", false, false), named("y", false, false, false)}, "x-Wavenet"},
        {"no options", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto chosen = SelectedVoiceService::defaultVoice(c.options);
        EXPECT_EQ(chosen ? chosen->name : std::nullopt, c.chosen) << c.name;
    }

    LearningCourse course = LearningCourse::fromCodes("de", "en-US");
    EXPECT_FALSE(CourseVoiceSelectionX::voiceForRole(course, CourseVoiceRole::learning));
    // An empty name counts as no voice even when a language code is stored with it.
    course.learningVoiceName = QStringLiteral("");
    course.learningVoiceLanguageCode = QStringLiteral("de-DE");
    EXPECT_FALSE(CourseVoiceSelectionX::voiceForRole(course, CourseVoiceRole::learning));
    course.learningVoiceName = QStringLiteral("de-DE-Standard-A");
    const auto stored = CourseVoiceSelectionX::voiceForRole(course, CourseVoiceRole::learning);
    ASSERT_TRUE(stored);
    // The one stored language code becomes a list of one, and the free and default marks come back
    // false because the course does not keep them.
    EXPECT_EQ(stored->languageCodes, std::vector<QString>{"de-DE"});
    EXPECT_FALSE(stored->isFree || stored->isDefault);
    EXPECT_FALSE(CourseVoiceSelectionX::voiceForRole(course, CourseVoiceRole::translation));
}

TEST_F(SelectedVoiceServiceTest, AWavenetVoiceCountsAsNoneAndTheSavedDefaultClearsTheOldFolder) {
    const auto course = syncedCourse("de_en-US", "r1", "de-DE-Wavenet-A");
    const QString oldFolder = fileSystemServicePod().voiceDirectory("de_de_wavenet_a");
    backend.script("GET", kCourses + "/r1", ScriptedAnswer::json(apiCourseWithVoice("r1", "de", "en-US", "de-DE-Wavenet-A")));
    // The default offered is again a Wavenet voice, so the free Standard voice after it must be
    // chosen; taking the default blindly would save another unusable voice.
    backend.script("GET", kCourses + "/r1/voice-options",
                   ScriptedAnswer::json({{"voices", Json::array({option("de-DE-Wavenet-B", "MALE", false, true),
                                                                 option("de-DE-Standard-C", "FEMALE", true, false)})}}));
    backend.script("PATCH", kCourses + "/r1/voice-settings",
                   ScriptedAnswer::json(apiCourseWithVoice("r1", "de", "en-US", "de-DE-Standard-C")));
    SelectedVoiceService service;
    // The spy has to be connected before the call, as signals sent earlier are not recorded.
    QSignalSpy changed(&service, &SelectedVoiceService::changed);

    const Voice chosen = run(service.getCurrentVoice(course, CourseVoiceRole::learning));

    EXPECT_EQ(chosen.name, "de-DE-Standard-C");
    EXPECT_EQ(requestsTo("/voice-options").front().queryValue("role"), "learning");
    // Compares the whole body, so an additional field would fail the test as well.
    EXPECT_EQ(requestsTo("/voice-settings").front().jsonBody(), (Json{{"role", "learning"}, {"voice_name", "de-DE-Standard-C"}}));
    // Reads the row again, because the local course is a copy that still names the Wavenet voice.
    EXPECT_EQ(db().collection<LearningCourse>().get(course.id)->learningVoiceName, "de-DE-Standard-C");
    EXPECT_FALSE(QDir(oldFolder).exists());
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(SelectedVoiceServiceTest, AValidStoredVoiceIsAnsweredAndNoOptionsFailWithTheCallersCourseKey) {
    const auto course = syncedCourse("de_en-US", "r1");
    // The stored course has no voice but the backend's has one, and that one is answered without
    // asking for options.
    backend.script("GET", kCourses + "/r1", ScriptedAnswer::json(apiCourseWithVoice("r1", "de", "en-US", "de-DE-Standard-A")));
    SelectedVoiceService service;
    EXPECT_EQ(run(service.getCurrentVoice(course, CourseVoiceRole::learning)).name, "de-DE-Standard-A");
    EXPECT_TRUE(requestsTo("/voice-options").empty());

    // The second list is not empty but holds nothing valid: the first voice is a Wavenet one
    // despite being free and default, and the other has no gender. Both lists must end in the same
    // error.
    for (const Json& options : {Json::array(), Json::array({option("de-DE-Wavenet-A", "MALE", true, true),
                                                            option("de-DE-Standard-B", nullptr, true, false)})}) {
        backend.script("GET", kCourses + "/r1/voice-options", ScriptedAnswer::json({{"voices", options}}));
        try {
            // Asks for the translation role, since the backend's answer has a learning voice that
            // would be returned at once.
            run(service.getCurrentVoice(course, CourseVoiceRole::translation));
            ADD_FAILURE() << "a voice was found in " << options.dump();
        } catch (const NoVoiceAvailableError& e) {
            EXPECT_EQ(e.detail(), "No voice available for course de_en-US");
        }
    }
    // The failed search must not have saved a voice on the way.
    EXPECT_TRUE(requestsTo("/voice-settings").empty());
}

TEST_F(SelectedVoiceServiceTest, SavingTheSameVoiceStillClearsItsFolderAndAVoiceWithoutANameSavesNothing) {
    const auto course = syncedCourse("de_en-US", "r1", "de-DE-Standard-A");
    const QString folder = fileSystemServicePod().voiceDirectory("de_de_standard_a");
    // Puts a file into the folder, so its removal must cope with content; the temporary QFile
    // closes at the end of the statement.
    QFile(folder + "/haus_learning.mp3").open(QIODevice::WriteOnly);
    backend.script("PATCH", kCourses + "/r1/voice-settings",
                   ScriptedAnswer::json(apiCourseWithVoice("r1", "de", "en-US", "de-DE-Standard-A")));
    SelectedVoiceService service;
    QSignalSpy changed(&service, &SelectedVoiceService::changed);

    // The voice does not change, yet its stored audio is dropped and listeners are told, so later
    // playback fetches anew.
    run(service.saveVoice(course, CourseVoiceRole::learning, voiceNamed("de-DE-Standard-A")));
    EXPECT_FALSE(QDir(folder).exists());
    EXPECT_EQ(changed.count(), 1);

    // Without a name there is nothing to send: the call returns without an error, and both counts
    // stay at one from the save before.
    run(service.saveVoice(course, CourseVoiceRole::learning, Voice{}));
    EXPECT_EQ(requestsTo("/voice-settings").size(), 1u);
    EXPECT_EQ(changed.count(), 1);
}

}  // namespace
}  // namespace tavirol::test
