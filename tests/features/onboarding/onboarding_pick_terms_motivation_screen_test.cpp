// The page after the first pick, over a real deck: the stored terms of the course as tiles,
// with the English texts, and a picture of it.
#include "../../shared/term_store_test_base.h"
#include "services/i18n/i18n_service.h"
#include "shared/services/words_service.h"
#include "support/fake_reduced_motion.h"
#include "support/fake_text_to_speech.h"
#include "support/screen_harness.h"

#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

class OnboardingPickTermsMotivationScreenTest : public TermStoreTest {
protected:
    void SetUp() override {
        TermStoreTest::SetUp();
        textToSpeechPod.overrideWith(std::make_shared<FakeTextToSpeech>());
        reducedMotionPod.overrideWith(std::make_shared<FakeReducedMotion>(true));
        i18nServicePod().initSync();
        uiTranslatorPod.overrideWith(i18nServicePod.get());  // English texts, as the host binds them
    }
};

TEST_F(OnboardingPickTermsMotivationScreenTest, ShowsThePickedTermsOfTheDeck) {
    const LearningCourse course = storeCourse("es-ES_en-US", "u1");
    const std::pair<const char*, const char*> picked[] = {
        {"perro", "dog"}, {"gato", "cat"}, {"casa", "house"}, {"agua", "water"},
        {"libro", "book"}, {"manzana", "apple"}, {"sol", "sun"},
    };
    for (const auto& [text, translation] : picked) storeTerm(course, QString::fromUtf8(text), QString::fromUtf8(translation));
    runTask(wordsServicePod().loadDeckForCourse(course));

    ScreenHarness h;
    ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
OnboardingPickTermsMotivationScreen { width: 390; height: 844 }
)")) << h.lastErrors().toStdString();
    ASSERT_TRUE(h.waitFor([&] { return h.findAll(QStringLiteral("pickedTerm")).size() == 7; }))
        << h.findAll(QStringLiteral("pickedTerm")).size();
    h.waitForAnimations();
    EXPECT_EQ(h.text(QStringLiteral("onboardingTitle")), i18nServicePod().translate("onboarding.pick_terms_motivation.title"));
    h.savePng(QStringLiteral("onboarding_pick_terms_motivation"));
}

}  // namespace
}  // namespace tavirol::test
