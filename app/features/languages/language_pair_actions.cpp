#include "features/languages/language_pair_actions.h"

#include "shared/services/profile_service.h"

namespace tavirol {

const Pod<LanguagePairActions> languagePairActionsPod([] { return std::make_shared<LanguagePairActions>(); });

bool LanguagePairActions::languagePairExists(const LanguagePair& pair) const { return profileServicePod().languagePairExists(pair); }

QCoro::Task<void> LanguagePairActions::addLanguagePair(LanguagePair pair) {
    auto adding = profileServicePod().addLanguagePair(std::move(pair));
    co_await adding;
}

QCoro::Task<void> LanguagePairActions::setCurrentLanguagePair(LanguagePair pair) {
    auto setting = profileServicePod().setCurrentLanguagePair(std::move(pair));
    (void)co_await setting;
}

LanguagePair LanguagePairActions::currentLanguagePair() const { return profileServicePod().currentLanguagePair(); }

QCoro::Task<void> LanguagePairActions::setCurrentLearningCourse(LearningCourse course) {
    auto setting = profileServicePod().setCurrentLearningCourse(std::move(course));
    (void)co_await setting;
}

QCoro::Task<void> LanguagePairActions::removeLanguagePair(LanguagePair pair) {
    auto removing = profileServicePod().removeLanguagePair(std::move(pair));
    co_await removing;
}

}  // namespace tavirol
