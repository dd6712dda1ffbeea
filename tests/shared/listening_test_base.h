#pragma once
// The fixture of the listening tests (settings, recordings, render specs): the term-store
// world with u1 signed in and its synced English-to-Spanish course current, whose voices
// the loopback fake backend answers ("A" learning, "B" translation unless changed).
#include "shared/services/audio_renderer_service.h"
#include "shared/services/recordings_service.h"
#include "shared/services/story_content_service.h"
#include "term_store_test_base.h"

namespace tavirol::test {

inline const std::string kListeningCourses = "/api/v1/public/user-data/learning-courses";

class ListeningTest : public TermStoreTest {
protected:
    void SetUp() override {
        TermStoreTest::SetUp();
        course = storeCourse("en-US_es-ES", "u1", LearningCourseSyncStatus::synced, QStringLiteral("r1"));
        answerVoices("A", "B");
        run(profile().handleUserChange(SignedInUser{.uid = "u1", .idTokens = identity}));
        run(profile().setCurrentLearningCourse(course));
        course = *db().collection<LearningCourse>().get(course.id);
    }

    void TearDown() override {
        // Services that hold a client of their own go before the backend, so that no open
        // connection holds its stop.
        audioRendererServiceProvider.overrideWith(nullptr);
        recordingsServicePod.overrideWith(nullptr);
        storyContentService.overrideWith(nullptr);
        learningStoriesApiPod.overrideWith(nullptr);
        TermStoreTest::TearDown();
    }

    // The backend's course r1 with these voices from now on.
    void answerVoices(const std::string& learning, const std::string& translation) {
        auto voice = [](const std::string& name, const char* language) {
            return Json{{"name", name}, {"language_code", language}, {"ssml_gender", "FEMALE"}};
        };
        backend.script("GET", kListeningCourses + "/r1",
                       ScriptedAnswer::json({{"id", "r1"},
                                             {"learning_language_code", "en-US"},
                                             {"translation_language_code", "es-ES"},
                                             {"preferences_json", "{}"},
                                             {"learning_voice", voice(learning, "en-US")},
                                             {"translation_voice", voice(translation, "es-ES")},
                                             {"created_at", "2020-01-01T00:00:00Z"},
                                             {"updated_at", "2020-01-01T00:00:00Z"},
                                             {"deleted_at", nullptr}}));
    }

    LearningCourse course;
};

}  // namespace tavirol::test
